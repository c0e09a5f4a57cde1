/*
 * Keeps one list of observers behind a mutex and hands each notification to the handlers that
 * match it, in the order they were added. Posting first copies the matching handlers under the
 * lock, then runs them once it is released.
 */
#include "platform/notification_center.h"

#include <algorithm>

namespace vantle::platform {

NotificationCenter& NotificationCenter::shared() {
    // Allocated once and never deleted, so the reference stays usable while other statics are
    // destroyed at exit.
    static NotificationCenter* instance = new NotificationCenter;
    return *instance;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, QObject* context, Handler handler,
                                                          QObject* sender) {
    QMutexLocker lock(&m_mutex);
    const Token token = m_nextToken++;
    // The flag tells an observer added without a context from one whose context has died; the
    // QPointer is null in both cases.
    m_observers.push_back({token, name, context, context != nullptr, sender, std::move(handler)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_observers, [token](const Observer& o) { return o.token == token; });
}

void NotificationCenter::post(const QString& name, QObject* sender, const QVariantMap& userInfo) {
    std::vector<Handler> handlers;
    {
        QMutexLocker lock(&m_mutex);
        // Dead contexts are dropped here, at the next post of any name.
        std::erase_if(m_observers, [](const Observer& o) { return o.hasContext && o.context.isNull(); });
        for (const Observer& observer : m_observers) {
            if (observer.name != name) continue;
            if (observer.sender != nullptr && observer.sender != sender) continue;
            // A copy, so an observer removed after this point still gets this notification.
            handlers.push_back(observer.handler);
        }
    }
    // Called outside the lock, so a handler may add or remove observers or post.
    const Notification notification{name, sender, userInfo};
    for (const Handler& handler : handlers) handler(notification);
}

}  // namespace vantle::platform
