#pragma once

#include "platform/serial_queue.h"
#include "platform/service_call.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace vantle::platform {

// Generic-password items of the desktop keyring: the Secret Service through
// QtKeychain, never its plain-file fallback. An absent or locked keyring
// answers at once: the service is asked first, and no job ever raises an
// unlock prompt. Everything that talks to the service runs on the queue
// "kelvas.keychain", one call after the other, and a job gets kTimeLimitMs.
//
// read, write and remove block until the keyring answers: they are for work
// that `later` runs on that queue, where a caller's event loop is never
// re-entered. The main thread asks with `later` and never waits.
class Keychain {
public:
    enum class Status {
        Ok,
        NotFound,   // the Secret Service confirmed that no such item exists
        Locked,     // the keyring is locked (or the unlock prompt was dismissed)
        NoService,  // no Secret Service on the session bus
        Failed,     // any other error, a time-out included
    };
    struct Item {
        Status status;
        QByteArray data;  // the stored bytes when status is Ok
    };

    static Item read(const QString& service, const QString& account);
    // Creates the item or replaces its value in place.
    static Status write(const QString& service, const QString& account, const QByteArray& data);
    // Ok also when there was no item.
    static Status remove(const QString& service, const QString& account);

    // Runs `work` (which may call the above) on the keyring's queue, after
    // what is queued there; `done` gets its result on the main thread, unless
    // `context` is gone by then. At quit, work not yet begun never runs.
    template <typename Work, typename Done>
    static void later(const QObject* context, Work work, Done done);
    // Runs `work` there and waits for its result (at once when called there):
    // for work that must not interleave with other keyring work.
    template <typename Work>
    static std::invoke_result_t<Work> blocking(Work work);

    // A live keyring answers a job in a small part of this.
    static constexpr int kTimeLimitMs = ServiceCall::kTimeoutMs;

private:
    static void enqueue(std::function<void()> work);
    static bool isOnQueue();
};

template <typename Work, typename Done>
void Keychain::later(const QObject* context, Work work, Done done) {
    enqueue([guard = QPointer<const QObject>(context), work = std::move(work), done = std::move(done)] {
        auto result = std::make_shared<const std::invoke_result_t<Work>>(work());
        onMain([guard, result, done] {
            if (guard) done(*result);
        });
    });
}

template <typename Work>
std::invoke_result_t<Work> Keychain::blocking(Work work) {
    if (isOnQueue()) return work();
    std::promise<std::invoke_result_t<Work>> answer;
    auto result = answer.get_future();
    enqueue([&answer, &work] { answer.set_value(work()); });
    return result.get();
}

}  // namespace vantle::platform
