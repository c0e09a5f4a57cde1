#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace vantle::platform {

// One running program per user and settings folder. The first holds a lock
// beside the settings it guards (two copies would each write them whole from
// what they hold, and the last to quit would win) and listens on a socket in
// our private runtime folder, whose path it writes beside the lock; a later
// launch finds the lock taken, asks the first to show itself (at its own
// socket, or at the one written there: a shell of ssh or `sudo -u` may have
// another runtime folder), waits for its answer, and then exits. Where the
// settings folder is refused or read-only, settings are not saved, and the
// lock goes in the runtime folder.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        primary,     // this is the running program now
        handedOver,  // the running program has shown itself
        failed,      // see failure()
    };
    // Long enough for a running program that is still starting to answer.
    static constexpr int kHandOverTimeoutMs = 10000;

    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or hands over to the program that holds it. A holder
    // still starting up is waited for; one that does not answer in time fails.
    Claim claim(int timeoutMs = kHandOverTimeoutMs);
    // Why the claim failed, as one line for the user.
    const QString& failure() const { return m_failure; }

Q_SIGNALS:
    // In the running program: a later launch asked to be shown.
    void activationRequested();

private:
    enum class Answer { shown, nobodyListening, silent };
    void lockIn(const QString& folder);
    bool listen();
    Answer askToShow(int timeoutMs) const;
    Answer askToShowAt(const QString& socketPath, int timeoutMs) const;
    QString holder() const;

    const QString m_name;
    QString m_folder;
    QString m_socketPath;
    QString m_addressPath;  // where the holder writes its socket's path
    QString m_failure;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

}  // namespace vantle::platform
