#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace vantle {

// One question the offline assistant knows: who it is about, how a user
// would ask it, its answer, and the weighted words and phrases that reach it.
struct FernquillAIIntent {
    QString id;
    QString product;
    QString label;
    int priority = 0;
    QString answer;
    // Normalised terms (lower-case words of letters and digits, single
    // spaces) and their positive weights.
    QList<QPair<QString, int>> terms;

    bool operator==(const FernquillAIIntent&) const = default;
};

}  // namespace vantle
