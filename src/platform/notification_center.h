#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace vantle::platform {

struct Notification {
    QString name;
    QObject* sender = nullptr;
    QVariantMap userInfo;
};

// Named notifications, delivered synchronously on the posting thread to every
// observer of that name (and of that sender, when the observer named one).
class NotificationCenter {
public:
    using Token = quint64;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& shared();

    // The observer goes away by itself when `context` is destroyed.
    Token addObserver(const QString& name, QObject* context, Handler handler, QObject* sender = nullptr);
    void removeObserver(Token token);
    void post(const QString& name, QObject* sender = nullptr, const QVariantMap& userInfo = {});

private:
    struct Observer {
        Token token;
        QString name;
        QPointer<QObject> context;
        bool hasContext;
        QObject* sender;
        Handler handler;
    };
    QMutex m_mutex;
    std::vector<Observer> m_observers;
    Token m_nextToken = 1;
};

}  // namespace vantle::platform
