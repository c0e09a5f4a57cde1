/*
 * Answers a question from the fixed intent table by adding up the weights of the terms it holds.
 * The text is normalized, scored against each intent and ranked; answer then takes the top intent
 * if it reaches confidentScore, or else builds the fallback text. Both outcomes offer at most
 * kMostSuggestions further intents. No state is kept between questions.
 */
#include "chat/fernquill_ai.h"

#include "chat/fernquill_ai_kb.h"

#include <algorithm>

namespace vantle {

namespace {

QString bulletLines(const QList<FernquillAIIntent>& intents) {
    QStringList lines;
    for (const FernquillAIIntent& intent : intents) lines.append(QStringLiteral("\u2022 ") + intent.label);
    return lines.join(QLatin1Char('\n'));
}

QString fallbackText(const QList<FernquillAIIntent>& suggestions) {
    QString text = QStringLiteral("I'm not sure about that one.\n\nI know about Vantle, ");
    // Each name brings its own comma, so the list runs straight on into "installing": "Vantle,
    // Tidewell, installing, and privacy".
    for (const QString& product : FernquillAIKB::otherProductNames()) text += product + QStringLiteral(", ");
    text += QStringLiteral("installing, and privacy. Try rephrasing");
    if (suggestions.isEmpty()) return text + QLatin1Char('.');
    return text + QStringLiteral(", or ask about:\n") + bulletLines(suggestions);
}

}  // namespace

QString FernquillAI::normalize(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Code points, so letters beyond the basic plane count as letters.
    for (const char32_t point : text.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(point)) {
            out += QString::fromUcs4(&point, 1);
        } else if (!out.isEmpty() && !out.endsWith(QLatin1Char(' '))) {
            // A run of other characters becomes one space and a leading run none: "What's
            // Tidewell?" ends as "what s tidewell".
            out += QLatin1Char(' ');
        }
    }
    if (out.endsWith(QLatin1Char(' '))) out.chop(1);
    return out;
}

QList<FernquillAI::Scored> FernquillAI::scored(const QString& question) {
    const QString normalized = normalize(question);
    // A question of punctuation alone ranks nothing, and answer then gives the fallback without
    // suggestions.
    if (normalized.isEmpty()) return {};
    // Padded on both sides, a term matches only as whole words.
    const QString padded = QLatin1Char(' ') + normalized + QLatin1Char(' ');
    QList<Scored> ranked;
    for (const FernquillAIIntent& intent : FernquillAIKB::intents()) {
        int score = 0;
        for (const auto& [term, weight] : intent.terms) {
            // A term counts once however often it occurs, but overlapping terms add up: "what is
            // tidewell" earns 8 for the phrase and 4 for the name, 12 in all.
            if (padded.contains(QLatin1Char(' ') + term + QLatin1Char(' '))) score += weight;
        }
        if (score >= 1) ranked.append({intent, score});
    }
    // std::sort keeps no order among equals, so the id decides last; with unique ids the ranking
    // is the same on every run.
    std::sort(ranked.begin(), ranked.end(), [](const Scored& a, const Scored& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.intent.priority != b.intent.priority) return a.intent.priority > b.intent.priority;
        return a.intent.id < b.intent.id;
    });
    return ranked;
}

QList<FernquillAIIntent> FernquillAI::matches(const QString& question) {
    QList<FernquillAIIntent> intents;
    for (const Scored& entry : scored(question)) intents.append(entry.intent);
    return intents;
}

FernquillAI::Result FernquillAI::answer(const QString& question) {
    const QList<Scored> ranked = scored(question);
    Result result;
    // One term of weight 3 only suggests its intent; two of them make 6 and pass the threshold of
    // 4.
    if (!ranked.isEmpty() && ranked.first().score >= confidentScore) {
        result.confident = true;
        result.intent = ranked.first().intent;
        // Starts at 1 because entry 0 is the answer itself; the fallback loop below starts at 0.
        for (qsizetype i = 1; i < ranked.size() && result.suggestions.size() < kMostSuggestions; ++i) {
            result.suggestions.append(ranked[i].intent);
        }
        result.answer = result.intent->answer;
        if (!result.suggestions.isEmpty())
            result.answer += QStringLiteral("\n\nRelated:\n") + bulletLines(result.suggestions);
        return result;
    }
    for (qsizetype i = 0; i < ranked.size() && result.suggestions.size() < kMostSuggestions; ++i) {
        result.suggestions.append(ranked[i].intent);
    }
    result.answer = fallbackText(result.suggestions);
    return result;
}

}  // namespace vantle
