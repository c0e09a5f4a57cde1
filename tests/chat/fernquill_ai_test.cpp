/*
 * Checks how a typed question becomes an answer from the fixed table of topics. The question is
 * normalised, scored against each topic's weighted terms and ranked; the best topic is then either
 * answered with confidence or replaced by a fallback with suggestions. The tests follow that path
 * stage by stage and end with real questions for the whole table. Terms of all topics compete, so
 * a new term or weight in one row can move a question away from another.
 */
#include "chat/fernquill_ai.h"

#include "chat/fernquill_ai_kb.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Stops before the end of the sentence: a full stop follows when there is nothing to suggest,
// otherwise the words that lead into the list.
const QString kFallback = QStringLiteral(
    "I'm not sure about that one.\n\nI know about Vantle, Tidewell, installing, and privacy. Try rephrasing");

// Searches the table for the id and gives an empty string when no row has it.
QString labelOf(const QString& id) {
    for (const FernquillAIIntent& intent : FernquillAIKB::intents()) {
        if (intent.id == id) return intent.label;
    }
    return QString();
}

TEST(FernquillAITest, EveryRowIsWellFormed) {
    QSet<QString> ids;
    for (const FernquillAIIntent& intent : FernquillAIKB::intents()) {
        SCOPED_TRACE(intent.id.toStdString());
        EXPECT_FALSE(ids.contains(intent.id));
        ids.insert(intent.id);
        EXPECT_FALSE(intent.label.isEmpty());
        EXPECT_FALSE(intent.answer.trimmed().isEmpty());
        // Priority decides between equal scores, so the table keeps it within 45 to 90.
        EXPECT_GE(intent.priority, 45);
        EXPECT_LE(intent.priority, 90);
        QSet<QString> terms;
        for (const auto& [term, weight] : intent.terms) {
            // A term that is not in normal form could never match.
            EXPECT_EQ(FernquillAI::normalize(term), term);
            EXPECT_GT(weight, 0) << term.toStdString();
            EXPECT_FALSE(terms.contains(term)) << term.toStdString();
            terms.insert(term);
        }
    }
    // Ids are unique by now, so this counts the rows. It also keeps an empty table from passing,
    // since the loop would then check nothing.
    EXPECT_GE(ids.size(), 30);
}

TEST(FernquillAITest, NormalisingKeepsLettersAndDigitsOfEveryScript) {
    // Whatever is neither letter nor digit separates words, runs of separators shrink to one
    // space, the ends are trimmed and letters become lower case. The apostrophe in What's
    // therefore leaves a lone s, and 42°C becomes 42 c, while accents stay.
    const struct {
        QString text;
        QString normalized;
    } cases[] = {
        {"What's the CPU temp?!", "what s the cpu temp"},
        {"  --RAM??  ", "ram"},
        {"?!.", ""},
        {"", ""},
        {"Größe\tCAFÉ\n42°C", "größe café 42 c"},
        {"日本語のテスト", "日本語のテスト"},
        // Beyond the basic plane: a mathematical letter and an emoji.
        {QString::fromUtf8("\xF0\x9D\x90\x80x \xF0\x9F\x99\x82 y"), QString::fromUtf8("\xF0\x9D\x90\x80x y")},
        {"memory   pressure", "memory pressure"},
    };
    for (const auto& c : cases) EXPECT_EQ(FernquillAI::normalize(c.text), c.normalized) << c.text.toStdString();
}

TEST(FernquillAITest, ScoresCountWholeTermsOnce) {
    // A repeated term counts once: memory three times still scores 3, while memory pressure
    // reaches 11. Terms of several words must match without a gap: does it show gpu scores 10, but
    // with the before gpu only the single word is left, for 2.
    const struct {
        const char* question;
        const char* id;
        int score;
    } cases[] = {
        {"memory pressure", "kelvas.memory", 11},
        {"memory memory memory", "kelvas.memory", 3},
        {"RAM?", "kelvas.memory", 2},
        {"Does it show the GPU", "kelvas.gpu", 2},
        {"does it show gpu", "kelvas.gpu", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const QList<FernquillAI::Scored> ranked = FernquillAI::scored(c.question);
        ASSERT_FALSE(ranked.isEmpty());
        EXPECT_EQ(ranked.first().intent.id, c.id);
        EXPECT_EQ(ranked.first().score, c.score);
    }
    // Never inside a longer word.
    for (const FernquillAI::Scored& entry : FernquillAI::scored("rams")) EXPECT_NE(entry.intent.id, "kelvas.memory");
    // Normalising leaves no words, and the result is an empty list, not all rows with a score of
    // zero.
    EXPECT_TRUE(FernquillAI::scored("...").isEmpty());
}

TEST(FernquillAITest, AWeakMatchFallsBackWithSuggestions) {
    const FernquillAI::Result ram = FernquillAI::answer("RAM?");
    // The question does reach kelvas.memory, but a score of 2 is too weak for an answer, so the
    // topic is only suggested.
    EXPECT_FALSE(ram.confident);
    EXPECT_FALSE(ram.intent);
    EXPECT_EQ(ram.answer, kFallback + ", or ask about:\n\u2022 Does it monitor RAM?");

    const FernquillAI::Result nothing = FernquillAI::answer("?!");
    // Without a match there is no list, and the sentence ends in a full stop.
    EXPECT_EQ(nothing.answer, kFallback + ".");
    EXPECT_TRUE(nothing.suggestions.isEmpty());

    // Equal scores: the higher priority first.
    const FernquillAI::Result temp = FernquillAI::answer("What's the CPU temp?!");
    EXPECT_FALSE(temp.confident);
    ASSERT_GE(temp.suggestions.size(), 2);
    EXPECT_EQ(temp.suggestions[0].id, "kelvas.temperature");
    EXPECT_EQ(temp.suggestions[1].id, "kelvas.cpu");
    EXPECT_LE(temp.suggestions.size(), 3);
}

TEST(FernquillAITest, AConfidentAnswerListsAtMostThreeRelatedTopics) {
    // Many topics at once: the best answers, the next three follow it.
    const QString question = "battery cycle count and cpu usage and memory usage and network speed and gpu usage";
    const QList<FernquillAI::Scored> ranked = FernquillAI::scored(question);
    // The answer and three related topics use up four entries. A fifth must exist, or the limit of
    // three would not be put to the test.
    ASSERT_GT(ranked.size(), 4);
    const FernquillAI::Result result = FernquillAI::answer(question);
    ASSERT_TRUE(result.confident);
    EXPECT_EQ(result.intent->id, ranked[0].intent.id);
    ASSERT_EQ(result.suggestions.size(), 3);
    QString expected = result.intent->answer + "\n\nRelated:";
    // Entry 0 of the ranking is the answer itself, so suggestion 0 is entry 1, and so on up to
    // entry 3.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(result.suggestions[i - 1].id, ranked[i].intent.id);
        expected += "\n\u2022 " + ranked[i].intent.label;
    }
    EXPECT_EQ(result.answer, expected);
    // The ranking's tie-breaks hold over the whole list.
    for (qsizetype i = 1; i < ranked.size(); ++i) {
        const FernquillAI::Scored& a = ranked[i - 1];
        const FernquillAI::Scored& b = ranked[i];
        // Falling score, then falling priority, then rising id. The comparison is strict, and as
        // ids are unique, no two rows can tie and the order is fixed.
        const bool ordered = a.score > b.score || (a.score == b.score && a.intent.priority > b.intent.priority) ||
                             (a.score == b.score && a.intent.priority == b.intent.priority &&
                              a.intent.id < b.intent.id);
        EXPECT_TRUE(ordered) << a.intent.id.toStdString() << " before " << b.intent.id.toStdString();
    }
}

// The questions people ask, and the topic each must reach with a confident answer.
TEST(FernquillAITest, QuestionsReachTheirTopics) {
    // Real wording, filler words included, so that the terms prove themselves against whole
    // sentences. Each topic needs at least one question here, as the check after the loop asks for
    // every id in the table.
    const struct {
        const char* question;
        const char* id;
    } cases[] = {
        {"What does the Advisor tab do?", "kelvas.advisor"},
        {"Where can I find an older version?", "kelvas.archives"},
        {"Does it show battery health and cycle count?", "kelvas.battery"},
        {"Can I run a benchmark?", "kelvas.benchmark"},
        {"Why is there a Bitcoin price in my panel?", "kelvas.bitcoin"},
        {"Can I use Claude or a local model with Ollama?", "kelvas.chat.providers"},
        {"Is there a command line tool?", "kelvas.cli"},
        {"Does it show per core clock speed?", "kelvas.cpu"},
        {"The desktop says the app can't be opened", "kelvas.gatekeeper"},
        {"Permission denied when I start the download", "kelvas.gatekeeper"},
        {"Does it show GPU usage?", "kelvas.gpu"},
        {"How do I install it on Ubuntu?", "kelvas.install.macos"},
        {"Does it work on my old Intel Mac?", "kelvas.intel"},
        {"Does it run on Fedora with Wayland?", "kelvas.linux"},
        {"Does it show memory usage?", "kelvas.memory"},
        {"What's my network speed?", "kelvas.network"},
        {"How do I turn on the FPS overlay?", "kelvas.overlay"},
        {"What are the system requirements?", "kelvas.requirements"},
        {"Is it safe? Does it need root?", "kelvas.safety"},
        {"What are the tabs?", "kelvas.tabs"},
        {"How accurate is the temperature?", "kelvas.temperature"},
        {"How do I change alert thresholds?", "kelvas.thresholds"},
        {"How do I uninstall Vantle completely?", "kelvas.uninstall"},
        {"How do updates work?", "kelvas.update"},
        {"What's the current version?", "kelvas.version"},
        {"What is Vantle?", "kelvas.what"},
        {"Is there a Windows version?", "kelvas.windows"},
        {"What can you help with?", "meta.capabilities"},
        {"Who are you?", "meta.identity"},
        {"Do you send my questions anywhere?", "meta.privacy"},
        {"The installer says checksum mismatch", "trouble.checksum"},
        {"My download won't start", "trouble.download.blocked"},
        {"Vantle uses a lot of CPU", "trouble.high.cpu"},
        {"Temperature shows N/A", "trouble.no.temperature"},
        {"The app won't launch, nothing happens", "trouble.wont.launch"},
        {"Who makes Vantle?", "maker.about"},
        {"What is Tidewell?", "tidewell.what"},
        {"How do I get Tidewell?", "tidewell.install"},
    };
    QSet<QString> reached;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const FernquillAI::Result result = FernquillAI::answer(c.question);
        // Stops the test on a weak match, since intent is unset then and is read on the next line.
        ASSERT_TRUE(result.confident);
        EXPECT_EQ(result.intent->id, c.id);
        // Related topics may follow the answer, so only the beginning is compared.
        EXPECT_TRUE(result.answer.startsWith(result.intent->answer));
        // matches and answer must agree on which topic comes first.
        EXPECT_EQ(FernquillAI::matches(c.question).first().id, c.id);
        reached.insert(c.id);
    }
    // Every row can be reached.
    for (const FernquillAIIntent& intent : FernquillAIKB::intents())
        EXPECT_TRUE(reached.contains(intent.id)) << intent.id.toStdString();
    EXPECT_EQ(labelOf("kelvas.memory"), "Does it monitor RAM?");
}

TEST(FernquillAITest, ABlockedProgramIsNeverAnsweredWithStrippingItsProtection) {
    const FernquillAI::Result result = FernquillAI::answer("The desktop says the app can't be opened");
    ASSERT_TRUE(result.confident);
    // The answer must not name a command or setting that lifts the system's protection. The search
    // is case-sensitive and covers the answer of the topic alone, not the labels listed after it.
    for (const char* unsafe : {"xattr", "-cr", "quarantine", "chmod 777", "setenforce", "disable"}) {
        EXPECT_FALSE(result.intent->answer.contains(unsafe)) << unsafe;
    }
    // Leaving those words out is not enough: the answer also has to mention trust and the SHA-256
    // checksum.
    EXPECT_TRUE(result.intent->answer.contains("trust"));
    EXPECT_TRUE(result.intent->answer.contains("SHA-256"));
}

}  // namespace
}  // namespace vantle
