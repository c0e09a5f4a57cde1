#include "platform/keychain.h"

#include "platform/secret_service_probe.h"
#include "platform/service_call.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <dlfcn.h>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace vantle::platform {

namespace {

SerialQueue& keychainQueue() {
    static SerialQueue* queue = new SerialQueue(QStringLiteral("kelvas.keychain"), QThread::NormalPriority);
    return *queue;
}

std::mutex waitingMutex;

std::deque<std::function<void()>>& waiting() {
    static std::deque<std::function<void()>> calls;
    return calls;
}

// Runs the waiting calls in order, on the queue's thread. A job spins an
// event loop, in which this runs again: that run leaves the calls to this
// one, so one call never begins inside another. At quit the thread is asked
// to stop: the calls not begun are dropped (the job under way returns at
// once, as its event loop ends).
void runWaiting() {
    static bool running = false;
    if (running) return;
    running = true;
    while (!QThread::currentThread()->isInterruptionRequested()) {
        std::function<void()> next;
        {
            std::lock_guard lock(waitingMutex);
            if (waiting().empty()) break;
            next = std::move(waiting().front());
            waiting().pop_front();
        }
        next();
    }
    running = false;
}

// libsecret (loaded by QtKeychain) keeps one connection to the Secret Service
// for the life of the process, whose session dies with the daemon: after a
// restart of the keyring every call would fail. Each job starts afresh.
void dropSecretServiceConnection() {
    void* library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return;
    using Disconnect = void (*)();
    if (auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "secret_service_disconnect"))) disconnect();
    dlclose(library);
}

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// Runs a job on the keychain's thread, for at most the time limit. A job that
// outlives it finishes (and deletes itself) later; its outcome is dropped.
template <typename Job, typename Prepare>
JobOutcome runJob(const QString& service, const QString& account, Prepare prepare) {
    auto outcome = std::make_shared<JobOutcome>();
    if (QCoreApplication::instance() == nullptr) return *outcome;
    dropSecretServiceConnection();
    auto* job = new Job(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    prepare(*job);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job* done) {
        outcome->finished = true;
        outcome->error = done->error();
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done)) outcome->data = reader->binaryData();
        loop.quit();
    });
    QTimer::singleShot(Keychain::kTimeLimitMs, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    QObject::disconnect(job, nullptr, &loop, nullptr);
    return *outcome;
}

bool serviceIsRunning() {
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QStringLiteral("org.freedesktop.secrets");
    const QDBusMessage reply = ServiceCall::wait(ServiceBus::session, ask);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

Keychain::Status failureOf(const JobOutcome& outcome) {
    if (!outcome.finished) return Keychain::Status::Failed;
    if (outcome.error == QKeychain::NoBackendAvailable || !serviceIsRunning()) return Keychain::Status::NoService;
    if (outcome.error == QKeychain::AccessDenied || outcome.error == QKeychain::AccessDeniedByUser) {
        return Keychain::Status::Locked;
    }
    return Keychain::Status::Failed;
}

// What the probe's answer means for a job that has not run: none when it
// may run.
std::optional<Keychain::Status> answerBeforeJob(SecretServiceProbe::Verdict verdict) {
    switch (verdict) {
    case SecretServiceProbe::Verdict::Present: return std::nullopt;
    case SecretServiceProbe::Verdict::Absent: return Keychain::Status::NotFound;
    case SecretServiceProbe::Verdict::Locked: return Keychain::Status::Locked;
    case SecretServiceProbe::Verdict::NoService: return Keychain::Status::NoService;
    case SecretServiceProbe::Verdict::Failed: break;
    }
    return Keychain::Status::Failed;
}

}  // namespace

void Keychain::enqueue(std::function<void()> work) {
    {
        std::lock_guard lock(waitingMutex);
        waiting().push_back(std::move(work));
    }
    keychainQueue().async(runWaiting);
}

bool Keychain::isOnQueue() { return keychainQueue().isCurrent(); }

// Each call asks the service first: a job meeting a locked keyring waits on an
// unlock prompt (for its whole time limit when nobody sees one).
Keychain::Item Keychain::read(const QString& service, const QString& account) {
    return blocking([&]() -> Item {
        if (const auto answer = answerBeforeJob(SecretServiceProbe::lookUp(service, account))) return {*answer, {}};
        const JobOutcome outcome = runJob<QKeychain::ReadPasswordJob>(service, account, [](auto&) {});
        if (outcome.finished && outcome.error == QKeychain::NoError) return {Status::Ok, outcome.data};
        if (outcome.finished && outcome.error == QKeychain::EntryNotFound) return {Status::NotFound, {}};
        return {failureOf(outcome), {}};
    });
}

Keychain::Status Keychain::write(const QString& service, const QString& account, const QByteArray& data) {
    return blocking([&] {
        // Without a default collection the keyring would prompt to make one.
        const SecretServiceProbe::Verdict collection = SecretServiceProbe::defaultCollection();
        if (collection == SecretServiceProbe::Verdict::Absent) return Status::Locked;
        if (const auto answer = answerBeforeJob(collection)) return *answer;
        const JobOutcome outcome = runJob<QKeychain::WritePasswordJob>(
            service, account, [&data](QKeychain::WritePasswordJob& job) { job.setBinaryData(data); });
        if (outcome.finished && outcome.error == QKeychain::NoError) return Status::Ok;
        return failureOf(outcome);
    });
}

Keychain::Status Keychain::remove(const QString& service, const QString& account) {
    return blocking([&] {
        const SecretServiceProbe::Verdict item = SecretServiceProbe::lookUp(service, account);
        if (item == SecretServiceProbe::Verdict::Absent) return Status::Ok;
        if (const auto answer = answerBeforeJob(item)) return *answer;
        const JobOutcome outcome = runJob<QKeychain::DeletePasswordJob>(service, account, [](auto&) {});
        if (outcome.finished && (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)) {
            return Status::Ok;
        }
        return failureOf(outcome);
    });
}

}  // namespace vantle::platform
