#pragma once

#include "chat/chat_http_exchange.h"
#include "chat/chat_http_outcome.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace vantle {

// One request under way, as the main thread holds it: what its transfer on
// the network thread read comes in here.
class ChatHttpCall : public QObject {
    Q_OBJECT
public:
    // Bytes of a 200 answer as they arrive.
    using BodyPart = std::function<void(const QByteArray&)>;
    using Done = std::function<void(const ChatHttpOutcome&)>;

    ChatHttpCall(std::shared_ptr<ChatHttpExchange> exchange, QObject* networkSide, const QObject* context,
                 BodyPart onBodyPart, Done done, QObject* parent);

    // Ends the request now; its `done` does not run.
    void cancel();
    // Takes the bytes the transfer left in the exchange, a turn of the main loop at a time.
    void takeUnread();
    // What the transfer saw last; `done` runs unless cancelled or the context is gone.
    void finish(const ChatHttpOutcome& outcome);

private:
    // Hands on a turn's share of the unread bytes; whether more are left.
    bool takeSome();

    std::shared_ptr<ChatHttpExchange> m_exchange;
    QObject* m_networkSide;
    QPointer<const QObject> m_context;
    BodyPart m_onBodyPart;
    Done m_done;
    bool m_over = false;
};

}  // namespace vantle
