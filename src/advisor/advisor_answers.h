#pragma once

#include "advisor/advisor_thresholds.h"
#include "advisor/system_snapshot.h"

#include <QString>

#include <initializer_list>
#include <optional>

namespace vantle {

// The advisor's answers to typed questions, without a language model: the
// first topic whose keyword occurs in the question picks an English template
// filled from one snapshot and the user's thresholds.
class AdvisorAnswers {
public:
    AdvisorAnswers() = delete;

    // In the order their keyword lists are tried.
    enum class Topic { specs, temperature, cpu, memory, gpu, battery, disk, network, thresholds, help };

    // None when no keyword occurs: the fallback text answers.
    static std::optional<Topic> topicFor(const QString& question);
    static QString answer(const QString& question, const SystemSnapshot& snapshot, const AdvisorThresholds& thresholds);
    static QString answer(std::optional<Topic> topic, const SystemSnapshot& snapshot,
                          const AdvisorThresholds& thresholds);
    // Whether any keyword occurs anywhere in the text (a plain substring test).
    static bool containsAny(const QString& text, std::initializer_list<const char16_t*> keywords);
};

}  // namespace vantle
