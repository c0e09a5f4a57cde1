#include "chat_ui/chat_transcript.h"

#include "chat/ai_chat_model.h"
#include "chat/ai_chat_store.h"
#include "chat_ui/chat_text_layout.h"
#include "chat_ui/vantle_cursor.h"
#include "support/event_loop.h"
#include "foundation/visible_text.h"

#include "chat_view_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using T = ChatTranscript;

ChatMessage message(const char* role, const char* text, bool isError = false) {
    return ChatMessage{.role = role, .text = text, .isError = isError};
}

TEST(ChatTranscriptRows, ShownTextAndCopyButtonByRoleTextErrorAndLoading) {
    const struct {
        ChatMessage message;
        bool loading;
        const char* shown;
        bool user;
        bool copy;
    } cases[] = {
        {message("model", "", false), true, "Thinking…", false, false},
        {message("model", "", false), false, "", false, false},
        {message("user", "", false), true, "", true, false},
        {message("model", "Done.", false), true, "Done.", false, true},
        {message("User", "", false), true, "Thinking…", false, false},
        {message("User", "hi", false), false, "hi", false, true},
        {message("model", "HTTP 500", true), false, "HTTP 500", false, false},
        {message("model", "", true), true, "Thinking…", false, false},
        {message("user", "**bold** `code` <b>x</b>", false), false, "**bold** `code` <b>x</b>", true, false},
        // A reply that can no longer arrive never thinks again.
        {ChatMessage{.role = "model", .text = "", .interrupted = true}, true, "The reply was interrupted.", false,
         false},
        // Nothing turns or hides text; line breaks stay.
        {message("model", "bidi:\u202Eevil.exe\n\u2066x\u2069", false), false,
         "bidi:\\u{202E}evil.exe\n\\u{2066}x\\u{2069}", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.role.toStdString() + " / " + c.message.text.toStdString());
        EXPECT_EQ(T::shown(c.message, c.loading), (T::Shown{c.shown, {}}));
        EXPECT_EQ(T::isUserRow(c.message), c.user);
        EXPECT_EQ(T::offersCopy(c.message), c.copy);
    }
}

TEST(ChatTranscriptRows, AnInterruptedReplySaysSoUnderWhatArrived) {
    const ChatMessage partial{.role = "model", .text = "Half an ans", .interrupted = true};
    EXPECT_EQ(T::shown(partial, true), (T::Shown{"Half an ans", AIChatModel::kInterruptedReply}));
    EXPECT_TRUE(T::offersCopy(partial));
    const ChatMessage cut{.role = "model", .text = QString(T::kShownLength + 1, 'x'), .interrupted = true};
    EXPECT_EQ(T::shown(cut, false).note, T::cutNote(T::kShownLength + 1, true) + "\n" + AIChatModel::kInterruptedReply);
    const ChatMessage empty{.role = "model", .text = "", .interrupted = true};
    EXPECT_FALSE(T::offersCopy(empty));
}

TEST(ChatTranscriptRows, ALongTextIsCutWithANoteThatSaysHowLong) {
    const qsizetype kShown = T::kShownLength;
    const QString longer(kShown + 5000, 'x');
    const struct {
        ChatMessage message;
        T::Shown shown;
    } cases[] = {
        {ChatMessage{.role = "model", .text = QString(kShown, 'x')}, {QString(kShown, 'x'), {}}},
        {ChatMessage{.role = "model", .text = longer}, {QString(kShown, 'x'), T::cutNote(longer.size(), true)}},
        {ChatMessage{.role = "user", .text = longer}, {QString(kShown, 'x'), T::cutNote(longer.size(), false)}},
        // Escapes are longer than what they stand for: cut all the same.
        {ChatMessage{.role = "model", .text = QString(kShown, QChar(0x202E))},
         {QString("\\u{202E}").repeated(kShown / 8), T::cutNote(kShown, true)}},
        // Nor more lines than kShownLines, whatever their length.
        {ChatMessage{.role = "model", .text = QString("a\n").repeated(52'428)},
         {QString("a\n").repeated(T::kShownLines - 1) + "a", T::cutNote(104'856, true)}},
        {ChatMessage{.role = "model", .text = QString("a\n").repeated(T::kShownLines)},
         {QString("a\n").repeated(T::kShownLines), {}}},
        {ChatMessage{.role = "user", .text = QString("\n").repeated(T::kShownLines) + "end"},
         {QString("\n").repeated(T::kShownLines - 1), T::cutNote(T::kShownLines + 3, false)}},
        // A surrogate pair is never split.
        {ChatMessage{.role = "model", .text = "a" + QString::fromUcs4(U"\U0001F600").repeated(kShown)},
         {"a" + QString::fromUcs4(U"\U0001F600").repeated((kShown - 2) / 2), T::cutNote(2 * kShown + 1, true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.text.size());
        EXPECT_EQ(T::shown(c.message, false), c.shown);
    }
    EXPECT_EQ(T::cutNote(1048576, true),
              "Only the beginning of this 1,048,576-character message is shown. Copy takes all of it.");
    EXPECT_EQ(T::cutNote(100001, false), "Only the beginning of this 100,001-character message is shown.");
}

class ChatTranscriptTest : public test::ChatViewTest {
protected:
    void SetUp() override {
        test::ChatViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        transcript = std::make_unique<T>(*model, false);
        transcript->resize(700, 400);
        transcript->show();
    }
    void TearDown() override {
        transcript.reset();
        test::ChatViewTest::TearDown();
    }
    std::unique_ptr<T> transcript;
};

TEST_F(ChatTranscriptTest, AReplyStreamsIntoItsRowWithTheThinkingLineUntilItEnds) {
    const ChatMessage asked = user("Why is my laptop warm?");
    const ChatMessage placeholder = reply("");
    model->setMessages({asked, placeholder});
    model->setIsLoading(true);
    ASSERT_EQ(transcript->rowCount(), 2);
    EXPECT_EQ(transcript->nameText(0), "You");
    EXPECT_EQ(transcript->rowText(1), "Thinking…");
    EXPECT_TRUE(transcript->isThinkingShown());
    EXPECT_TRUE(transcript->copyButtonRect(1).isEmpty());

    model->appendStreamText(placeholder.id, "Load ");
    ASSERT_TRUE(test::spinUntil([&] { return transcript->rowText(1) == "Load "; }));
    EXPECT_FALSE(transcript->copyButtonRect(1).isEmpty());
    EXPECT_EQ(transcript->copyLabel(1), "Copy");
    model->setIsLoading(false);
    EXPECT_FALSE(transcript->isThinkingShown());
    EXPECT_TRUE(transcript->thinkingRect().isEmpty());

    model->replaceMessage(placeholder.id, "HTTP 401: bad key", true);
    ASSERT_TRUE(test::spinUntil([&] { return transcript->rowText(1) == "HTTP 401: bad key"; }));
    EXPECT_TRUE(transcript->copyButtonRect(1).isEmpty());
    // The error colour is there in the row's pixels.
    const QImage image = test::render(*transcript, VantleCursor::background());
    bool errorInk = false;
    const QRect text = transcript->textRect(1);
    for (int y = text.top(); y <= text.bottom() && !errorInk; ++y) {
        for (int x = text.left(); x <= text.right() && !errorInk; ++x) {
            errorInk = test::near(image.pixelColor(x, y), T::errorColor(), 40);
        }
    }
    EXPECT_TRUE(errorInk);
}

TEST_F(ChatTranscriptTest, RepliesCarryTheNameOfTheProviderShownNow) {
    model->setMessages({user("q"), reply("a")});
    EXPECT_EQ(transcript->nameText(1), "fq.AI");
    model->selectProvider(AIProvider::ollama);
    model->setMessages({user("q"), reply("a")});
    EXPECT_EQ(transcript->nameText(1), "Ollama");
    EXPECT_EQ(transcript->nameText(0), "You");
}

// A long conversation stays cheap: a chunk lays out its own row again and
// repaints only that row, the rest keep their layouts.
TEST_F(ChatTranscriptTest, AChunkLaysOutAndRepaintsOnlyItsOwnRow) {
    QList<ChatMessage> history;
    // As long as the chat keeps, the growing reply included.
    for (int i = 0; i + 1 < AIChatStore::kMaxMessages; ++i)
        history.append(i % 2 ? reply("An answer that fills a line or two.") : user("A question"));
    const ChatMessage growing = reply("Part one");
    history.append(growing);
    model->setMessages(history);
    transcript->scrollToBottom(false);
    QCoreApplication::processEvents();
    const int laidOut = transcript->layoutsMade();
    EXPECT_LT(laidOut, 2 * history.size()) << "each message laid out about once";

    QRegion painted;
    class PaintSpy : public QObject {
    public:
        explicit PaintSpy(QRegion& region) : m_region(region) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) m_region += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
        QRegion& m_region;
    } spy(painted);
    transcript->viewport()->installEventFilter(&spy);
    model->appendStreamText(growing.id, ", part two");
    QTest::qWait(0);
    ASSERT_TRUE(test::spinUntil([&] { return !painted.isEmpty(); }));
    EXPECT_EQ(transcript->layoutsMade(), laidOut + 1);
    const QRect row = transcript->rowRect(history.size() - 1);
    for (const QRect& rect : painted) {
        EXPECT_TRUE(row.adjusted(-1, -1, 1, 1).contains(rect)) << "painted beyond the reply's row";
    }
}

TEST_F(ChatTranscriptTest, CopyingAReplyMarksItAndPutsItsStoredTextOnTheClipboard) {
    const ChatMessage first = reply("**First** answer\n```\ncode\n```");
    const ChatMessage second = reply("Second answer");
    model->setMessages({user("q"), first, second});
    QTest::mouseClick(transcript->viewport(), Qt::LeftButton, {}, transcript->copyButtonRect(1).center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), first.text);
    EXPECT_EQ(transcript->copyLabel(1), "Copied");
    QTest::mouseClick(transcript->viewport(), Qt::LeftButton, {}, transcript->copyButtonRect(2).center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Second answer");
    EXPECT_EQ(transcript->copyLabel(1), "Copy");
    EXPECT_EQ(transcript->copyLabel(2), "Copied");
    EXPECT_TRUE(test::spinUntil([&] { return transcript->copyLabel(2) == "Copy"; }, 5000));
}

TEST_F(ChatTranscriptTest, TextIsSelectedWithTheMouseAndCopiedAsWritten) {
    const QString text = "Use <b>bold</b> & *stars*";
    model->setMessages({reply(text)});
    const QRect area = transcript->textRect(0);
    QTest::mousePress(transcript->viewport(), Qt::LeftButton, {}, QPoint(area.left() + 1, area.center().y()));
    QTest::mouseMove(transcript->viewport(), QPoint(area.right() + 20, area.center().y()));
    QTest::mouseRelease(transcript->viewport(), Qt::LeftButton, {}, QPoint(area.right() + 20, area.center().y()));
    EXPECT_EQ(transcript->selectedText(), text);
    QTest::keyClick(transcript.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

TEST_F(ChatTranscriptTest, EveryChangeScrollsBackToTheEnd) {
    QList<ChatMessage> history;
    for (int i = 0; i < 60; ++i) history.append(i % 2 ? reply("answer") : user("question"));
    model->setMessages(history);
    EXPECT_TRUE(transcript->isAtBottom());
    EXPECT_GT(transcript->verticalScrollBar()->maximum(), 0);
    transcript->verticalScrollBar()->setValue(0);
    model->setIsLoading(true);
    EXPECT_TRUE(transcript->isAtBottom()) << "animations are off: the scroll ends at once";
    transcript->verticalScrollBar()->setValue(0);
    history.append(user("one more"));
    model->setMessages(history);
    EXPECT_TRUE(transcript->isAtBottom());
    // A transcript opened on a conversation starts at its end.
    T again(*model, true);
    again.resize(400, 300);
    again.show();
    EXPECT_TRUE(again.isAtBottom());
    EXPECT_GT(again.verticalScrollBar()->maximum(), 0);
}

// A reply of a megabyte without a break opportunity once held the tab for
// minutes, and again at every opening: only its beginning is laid out, in
// pieces, and Copy still takes all of it.
TEST_F(ChatTranscriptTest, AHugeUnbrokenReplyOpensWithBoundedLayout) {
    const ChatMessage huge = reply(QString(1 << 20, 'x'));
    model->setMessages({user("q"), huge});
    T opened(*model, false);
    opened.resize(700, 400);
    opened.show();
    ASSERT_TRUE(test::spinUntil([&] { return opened.layoutsMade() > 0 && opened.isAtBottom(); }));
    EXPECT_EQ(opened.rowText(1).size(), T::kShownLength);
    EXPECT_EQ(opened.rowNote(1), T::cutNote(huge.text.size(), true));
    EXPECT_FALSE(opened.noteRect(1).isEmpty());
    EXPECT_LE(opened.layoutsMade(), 2 * T::kShownLength / ChatTextLayout::kPieceLength + 2);
    EXPECT_GT(opened.verticalScrollBar()->maximum(), 0);
    QTest::mouseClick(opened.viewport(), Qt::LeftButton, {}, opened.copyButtonRect(1).center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), huge.text);
}

// A reply streamed in thousands of small pieces is laid out a few times, each
// time from its last piece on: its cost grows with its length, not its square.
TEST_F(ChatTranscriptTest, AStreamingReplyIsLaidOutAFewTimesFromItsEndOn) {
    const ChatMessage placeholder = reply("");
    model->setMessages({user("q"), placeholder});
    model->setIsLoading(true);
    const int before = transcript->layoutsMade();
    QString streamed;
    for (int i = 0; i < 3000; ++i) {
        const QString chunk = QStringLiteral("word%1 ").arg(i);
        streamed += chunk;
        model->appendStreamText(placeholder.id, chunk);
    }
    ASSERT_TRUE(test::spinUntil([&] { return transcript->rowText(1) == streamed; }));
    const int pieces = int(streamed.size()) / ChatTextLayout::kPieceLength + 1;
    EXPECT_LE(transcript->layoutsMade() - before, 3 * pieces);
    model->setIsLoading(false);
    EXPECT_FALSE(transcript->isThinkingShown());
}

// Direction overrides show as escapes, and thousands of stacked marks draw
// a few of them and nothing outside their own row.
TEST_F(ChatTranscriptTest, HostileTextsShowAsWrittenAndStayInTheirRows) {
    const QString stacked = "e" + QString(5000, QChar(0x0301));
    const ChatMessage above = reply("Above the marks");
    const ChatMessage marks = reply(stacked);
    const ChatMessage below = reply("bidi:\u202Eevil.exe");
    model->setMessages({above, marks, below});
    EXPECT_EQ(transcript->rowText(1), "e" + QString(8, QChar(0x0301)) + VisibleText::marksLeftOut(4992));
    EXPECT_EQ(transcript->rowText(2), "bidi:\\u{202E}evil.exe");
    const QImage hostile = test::render(*transcript, VantleCursor::background());
    const QRect row = transcript->rowRect(1);

    model->setMessages({above, reply("e"), below});
    ASSERT_EQ(transcript->rowRect(1), row);
    const QImage plain = test::render(*transcript, VantleCursor::background());
    int differ = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (!row.contains(x, y) && hostile.pixel(x, y) != plain.pixel(x, y)) ++differ;
        }
    }
    EXPECT_EQ(differ, 0) << "drawn outside the row of the marks";
}

// A history of short lines once took a quarter of a minute to open, and as
// long at each resize, holding hundreds of megabytes: only the rows near the
// view are laid out, each of at most kShownLines lines, and rows far from
// the view let their layouts go.
TEST_F(ChatTranscriptTest, AHugeHistoryLaysOutOnlyTheRowsNearTheView) {
    QList<ChatMessage> history;
    for (int i = 0; i < 100; ++i) {
        history.append(user(QStringLiteral("Lines, please %1").arg(i)));
        history.append(reply(QString("a\n").repeated(52'428)));
    }
    model->setMessages(history);
    const int last = int(history.size()) - 1;
    const int piecesPerRow = 2 * T::kShownLines / ChatTextLayout::kPieceLength + 2;
    T opened(*model, false);
    opened.resize(700, 400);
    opened.show();
    EXPECT_TRUE(opened.isAtBottom());
    EXPECT_TRUE(opened.isLaidOut(last));
    EXPECT_LE(opened.laidOutRowCount(), 2);
    EXPECT_LE(opened.layoutsMade(), 2 * piecesPerRow);

    const int beforeResize = opened.layoutsMade();
    opened.resize(560, 400);
    EXPECT_TRUE(opened.isAtBottom());
    EXPECT_LE(opened.laidOutRowCount(), 2);
    EXPECT_LE(opened.layoutsMade() - beforeResize, 2 * piecesPerRow);

    // At the top, the rows there are laid out and those at the end let go.
    opened.verticalScrollBar()->setValue(0);
    EXPECT_TRUE(opened.isLaidOut(0));
    EXPECT_FALSE(opened.isLaidOut(last));
    EXPECT_LE(opened.laidOutRowCount(), 3);
    EXPECT_FALSE(opened.textRect(1).isEmpty());
}

// Rows above the view are laid out as it comes near them, and their heights
// differ from the estimates they stood at: what is in view stays where it
// is, whether the view moves a step or jumps, and the end comes back into
// view whole.
TEST_F(ChatTranscriptTest, TheViewStaysStillAsEstimatesTurnIntoHeights) {
    QList<ChatMessage> history;
    // Narrow letters wrap later than the estimate's average ones.
    for (int i = 0; i < 60; ++i) history.append(i % 2 ? reply(QString("iiii ").repeated(40 + 7 * i)) : user("q"));
    model->setMessages(history);
    QScrollBar* bar = transcript->verticalScrollBar();
    ASSERT_TRUE(transcript->isAtBottom());
    // The row that a move of `by` brings to the top of the view, and where it is now.
    const auto rowAt = [&](int by) {
        int row = 0;
        while (row + 1 < transcript->rowCount() && transcript->rowRect(row).bottom() < by) ++row;
        return std::pair{row, transcript->rowRect(row).top()};
    };
    const auto move = [&](int to) {
        const int by = to - bar->value();
        const auto [row, before] = rowAt(by);
        bar->setValue(to);
        EXPECT_NEAR(transcript->rowRect(row).top(), before - by, 1) << "a move of " << by << " shifted row " << row;
    };
    move(bar->maximum() / 2);
    move(bar->maximum() / 5);
    int steps = 0;
    for (; bar->value() > 0 && !HasFailure(); ++steps) move(std::max(0, bar->value() - 150));
    EXPECT_GT(steps, 10);
    EXPECT_LT(transcript->laidOutRowCount(), int(history.size()) / 2);

    // A new reply, estimated until the view gets there, ends at the end: wide
    // letters wrap sooner than the estimate's, so it grows as it is laid out.
    history.append(reply(QString("WWWW ").repeated(600)));
    model->setMessages(history);
    EXPECT_TRUE(transcript->isAtBottom());
    EXPECT_TRUE(transcript->isLaidOut(int(history.size()) - 1));
}

TEST_F(ChatTranscriptTest, AHiddenTranscriptLaysOutNothingUntilShown) {
    T hidden(*model, true);
    hidden.resize(400, 300);
    model->setMessages({user("q"), reply("a long answer")});
    EXPECT_EQ(hidden.layoutsMade(), 0);
    hidden.show();
    EXPECT_EQ(hidden.layoutsMade(), 2);
    EXPECT_FALSE(hidden.textRect(1).isEmpty());
}

}  // namespace
}  // namespace vantle
