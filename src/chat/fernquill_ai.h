#pragma once

#include "chat/fernquill_ai_intent.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The assistant that answers on this machine when the hosted one cannot: a
// question is normalised, every known intent scored by the whole words and
// phrases of it that the question holds, and the best one answers when it
// scored enough; otherwise a short "not sure" names the closest topics.
// Pure functions of the question and the fixed table; any thread.
class FernquillAI {
public:
    struct Result {
        QString answer;
        bool confident = false;
        std::optional<FernquillAIIntent> intent;
        // Confident: the related intents under the answer; else the suggested ones.
        QList<FernquillAIIntent> suggestions;
    };
    struct Scored {
        FernquillAIIntent intent;
        int score = 0;
    };

    static constexpr const char* version = "1.0.0";
    static constexpr int confidentScore = 4;

    static Result answer(const QString& question);
    // Lower case, words of letters and digits joined by single spaces.
    static QString normalize(const QString& text);
    // Every intent that scored at least 1: highest score first, then highest
    // priority, then id.
    static QList<Scored> scored(const QString& question);
    static QList<FernquillAIIntent> matches(const QString& question);

private:
    static constexpr int kMostSuggestions = 3;
};

}  // namespace vantle
