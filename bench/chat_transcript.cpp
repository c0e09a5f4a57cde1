// The chat transcript as the main window shows it (800 × 600, offscreen).
// Over the longest history the chat keeps (200 messages): the time from building the view to its first
// frame, and the time of one frame while scrolling through it 40 points at a
// time. Over 100 questions answered by 104,856 characters each, of one-letter
// lines (what a hostile local server can fill a history with) and of words:
// the time to open it, the time to resize it, and the memory it holds then.

#include "bench_report.h"

#include "chat/ai_chat_model.h"
#include "chat/ai_chat_store.h"
#include "chat_ui/chat_transcript.h"
#include "ui_kit/application_style.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

using namespace vantle;

namespace {

// As many as the chat keeps: past them the oldest leave the transcript.
constexpr int kMessages = AIChatStore::kMaxMessages;
constexpr int kOpenings = 15;
constexpr int kLongQuestions = 100;
constexpr int kLongReplyChars = 104'856;
constexpr int kLongRounds = 3;
const QSize kWindow(800, 600);
const QSize kNarrower(640, 600);

QList<ChatMessage> history() {
    const QString question = QStringLiteral(
        "Why does the fan spin up when I open a few browser tabs and a video call?");
    const QString answer = QStringLiteral(
        "Browsers give every tab its own process, and a video call keeps the encoder busy: together they hold "
        "two or three cores near full load, the package heats up and the fan follows. Closing background tabs "
        "or turning off the camera's background blur usually brings it back down.\n\nTry the Monitor tab's "
        "top processes to see which one leads.");
    QList<ChatMessage> messages;
    for (int i = 0; i < kMessages; ++i) {
        messages.append(i % 2 ? ChatMessage{.role = "model", .text = answer + QString::number(i)}
                              : ChatMessage{.role = "user", .text = question + QString::number(i)});
    }
    return messages;
}

QList<ChatMessage> longReplies(const QString& reply) {
    QList<ChatMessage> messages;
    for (int i = 0; i < kLongQuestions; ++i) {
        messages.append(ChatMessage{.role = "user", .text = QStringLiteral("Say it at length %1.").arg(i)});
        messages.append(ChatMessage{.role = "model", .text = reply});
    }
    return messages;
}

double millisecondsSince(bench::Clock::time_point start) {
    return bench::nanosecondsBetween(start, bench::Clock::now()) / 1e6;
}

// Opening and resizing over 100 long replies, each a few times, the median.
bool measureLongReplies(AIChatModel& model, QImage& frame, const std::string& name, const QString& reply) {
    model.setMessages(longReplies(reply));
    if (model.messages().size() != 2 * kLongQuestions) {
        std::fprintf(stderr, "chat_transcript: the long replies did not load\n");
        return false;
    }
    bench::Samples open;
    bench::Samples resize;
    for (int i = 0; i < kLongRounds; ++i) {
        auto start = bench::Clock::now();
        auto transcript = std::make_unique<ChatTranscript>(model, false);
        transcript->resize(kWindow);
        transcript->show();
        transcript->render(&frame);
        open.add(millisecondsSince(start));
        start = bench::Clock::now();
        transcript->resize(kNarrower);
        transcript->render(&frame);
        resize.add(millisecondsSince(start));
        if (i + 1 == kLongRounds) bench::printFigure("chat_" + name + "_rss", bench::residentMbNow(), "MB", 0);
    }
    bench::printFigure("chat_" + name + "_open", open.median(), "ms", 1);
    bench::printFigure("chat_" + name + "_resize", resize.median(), "ms", 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::usePrivateHome(home.path().toStdString());
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No Secret Service: the history is not sealed or saved, which this does not measure.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    QApplication app(argc, argv);
    ApplicationStyle::install();

    const QUrl closed(QStringLiteral("http://127.0.0.1:9"));
    AIChatModel::Network network;
    network.endpoints = {closed, closed, closed, closed, closed, closed, closed, closed, closed};
    AIChatModel model(network);
    model.setMessages(history());
    if (model.messages().size() != kMessages) {
        std::fprintf(stderr, "chat_transcript: the history did not load\n");
        return 1;
    }

    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    bench::Samples open;
    for (int i = 0; i < kOpenings; ++i) {
        const auto start = bench::Clock::now();
        auto transcript = std::make_unique<ChatTranscript>(model, false);
        transcript->resize(kWindow);
        transcript->show();
        transcript->render(&frame);
        open.add(bench::nanosecondsBetween(start, bench::Clock::now()));
    }

    bench::Samples scroll;
    {
        ChatTranscript transcript(model, false);
        transcript.resize(kWindow);
        transcript.show();
        transcript.render(&frame);
        QScrollBar* bar = transcript.verticalScrollBar();
        if (bar->maximum() <= kWindow.height()) {
            std::fprintf(stderr, "chat_transcript: nothing to scroll\n");
            return 1;
        }
        for (int value = bar->maximum(); value > 0; value -= 40) {
            const auto start = bench::Clock::now();
            bar->setValue(value);
            transcript.viewport()->render(&frame);
            scroll.add(bench::nanosecondsBetween(start, bench::Clock::now()));
        }
    }

    bench::printFigure("chat_open_200_messages", open.median() / 1e6, "ms", 2);
    bench::printFigure("chat_scroll_frame", scroll.median() / 1e6, "ms", 3);
    bench::printFigure("chat_scroll_frames", double(scroll.size()), "count", 0);
    const QString lines = QStringLiteral("a\n").repeated(kLongReplyChars / 2);
    QString words = QStringLiteral("Every fan curve trades noise for heat, and the firmware decides when. ")
                        .repeated(kLongReplyChars / 70 + 1);
    words.truncate(kLongReplyChars);
    return measureLongReplies(model, frame, "short_lines", lines) && measureLongReplies(model, frame, "words", words)
               ? 0
               : 1;
}
