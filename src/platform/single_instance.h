#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace vantle::platform {

// One running program per user session. The first holds a lock and listens on
// a socket in the private runtime folder; a later launch finds the lock taken,
// asks the first to show itself, and should then exit.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    bool isPrimary() const { return m_server != nullptr; }
    // From a later launch: asks the running program to show itself.
    bool notifyPrimary(int timeoutMs = 2000) const;

Q_SIGNALS:
    // In the running program: a later launch asked to be shown.
    void activationRequested();

private:
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

}  // namespace vantle::platform
