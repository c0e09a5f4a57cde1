#pragma once

#include "chat/chat_http_exchange.h"
#include "chat/chat_http_outcome.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class QTimer;

namespace vantle {

// One request's half on the chat's network thread: it reads the answer as
// soon as it arrives, so the cap on a reply counts bytes as they come off the
// socket however busy the main thread is, and a reply past it is cut there.
// Qt holds back `readyRead` for as long as more data keeps coming (a flood
// never lets it through), so what it buffered is also looked at on a short
// period.
// A streamed answer goes to the main thread through the exchange; anything
// else is gathered here and handed over whole at the end. An error answer
// past its cap ends there with its status and no body: what a server says
// in megabytes is no message anyone reads.
class ChatHttpTransfer : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int silenceMs;
        // The longest the whole request may take, however it keeps trickling; none: no such limit.
        std::optional<int> deadlineMs;
        qint64 maxReplyBytes;       // the body of a successful answer
        qint64 maxErrorReplyBytes;  // the body of an answer of 300 or more
        bool streams;  // a 200 answer's body goes out as it arrives
    };
    using Finished = std::function<void(const ChatHttpOutcome&)>;
    using Readable = std::function<void()>;

    // Becomes a child of `reply`. `readable` and `finished` run on this
    // thread and must post to the main thread themselves.
    ChatHttpTransfer(QNetworkReply* reply, Limits limits, std::shared_ptr<ChatHttpExchange> exchange,
                     Readable readable, Finished finished);

    // Ends the request; nothing more is handed over.
    void abort();

    static const QString kTooLarge;
    static const QString kTimedOut;
    static const QString kOverdue;

private:
    void refuse(int code, const QString& message);
    // Ends the read: a successful answer as too large, an error answer with its status alone.
    void overCap(int status);
    int status() const;
    qint64 capOf(int status) const;
    void read();
    void finish();

    QNetworkReply* m_reply;
    QTimer* m_silence;
    QTimer* m_deadline;
    QTimer* m_watch;
    const Limits m_limits;
    std::shared_ptr<ChatHttpExchange> m_exchange;
    Readable m_readable;
    Finished m_finished;
    ChatHttpOutcome m_outcome;
    qint64 m_received = 0;
    bool m_over = false;
    // An error answer cut off at its cap.
    bool m_errorCut = false;
};

}  // namespace vantle
