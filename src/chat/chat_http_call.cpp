#include "chat/chat_http_call.h"

#include "chat/chat_http_transfer.h"

namespace vantle {

namespace {

// The most one turn of the main loop takes of a stream, so that a backlog
// of it never holds the views and the keyboard for long.
constexpr qsizetype kTakeBytes = 128 * 1024;

}  // namespace

ChatHttpCall::ChatHttpCall(std::shared_ptr<ChatHttpExchange> exchange, QObject* networkSide, const QObject* context,
                           BodyPart onBodyPart, Done done, QObject* parent)
    : QObject(parent),
      m_exchange(std::move(exchange)),
      m_networkSide(networkSide),
      m_context(context),
      m_onBodyPart(std::move(onBodyPart)),
      m_done(std::move(done)) {}

void ChatHttpCall::cancel() {
    if (m_over) return;
    // The callbacks stay until the call goes: cancel() may run inside one of them.
    m_over = true;
    m_exchange->cancelled = true;
    QMetaObject::invokeMethod(
        m_networkSide,
        [exchange = m_exchange] {
            if (exchange->transfer) exchange->transfer->abort();
        },
        Qt::QueuedConnection);
    deleteLater();
}

bool ChatHttpCall::takeSome() {
    QByteArray bytes;
    bool more = false;
    {
        QMutexLocker lock(&m_exchange->mutex);
        QByteArray& unread = m_exchange->unread;
        bytes = unread.left(kTakeBytes);
        unread.remove(0, bytes.size());
        more = !unread.isEmpty();
        m_exchange->takePosted = more;
    }
    if (!m_over && !bytes.isEmpty() && m_onBodyPart) m_onBodyPart(bytes);
    return more;
}

void ChatHttpCall::takeUnread() {
    if (takeSome()) QMetaObject::invokeMethod(this, &ChatHttpCall::takeUnread, Qt::QueuedConnection);
}

void ChatHttpCall::finish(const ChatHttpOutcome& outcome) {
    if (m_over) return;
    if (outcome.failure) {
        // What was left unread of a failed reply would only be thrown away.
        QMutexLocker lock(&m_exchange->mutex);
        m_exchange->unread.clear();
    } else if (takeSome()) {
        // The last parts first, a turn at a time; they may end the call (an end marker, an error event).
        QMetaObject::invokeMethod(this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
        return;
    }
    if (m_over) return;
    m_over = true;
    deleteLater();
    if (m_context) m_done(outcome);
}

}  // namespace vantle
