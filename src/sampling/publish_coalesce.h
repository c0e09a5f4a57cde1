#pragma once

#include <QString>

#include <cmath>

namespace vantle {

// Assign-if-moved: a published reading keeps its value unless the new one
// moved by at least the epsilon, so an idle machine sends almost no changes.
class PublishCoalesce {
public:
    static constexpr double defaultEpsilon = 0.08;

    static bool assign(double& stored, double value, double epsilon = defaultEpsilon) {
        const double difference = std::fabs(stored - value);
        // A difference that is not a number counts as moved.
        if (!std::isnan(difference) && difference < epsilon) return false;
        stored = value;
        return true;
    }

    static bool assign(int& stored, int value) {
        if (stored == value) return false;
        stored = value;
        return true;
    }

    static bool assign(QString& stored, const QString& value) {
        // Canonically equivalent texts are equal.
        if (stored == value ||
            stored.normalized(QString::NormalizationForm_C) == value.normalized(QString::NormalizationForm_C)) {
            return false;
        }
        stored = value;
        return true;
    }
};

}  // namespace vantle
