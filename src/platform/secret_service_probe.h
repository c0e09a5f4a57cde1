#pragma once

#include "platform/service_call.h"

#include <QString>

namespace vantle::platform {

// Asks the Secret Service itself, without ever raising a prompt, what a
// keyring job would meet: the keyring library would wait on an unlock prompt
// nobody may see, and it reports "not found" also for an item it could not
// unlock. Absence is trusted only when the service answers, its default
// collection is open and no item matches.
class SecretServiceProbe {
public:
    enum class Verdict { Absent, Present, Locked, NoService, Failed };
    // The item QtKeychain keeps for `service` and `account`: Present when it
    // is there and open.
    static Verdict lookUp(const QString& service, const QString& account);
    // Where new items go: Present when it is there and open, Absent when the
    // keyring has no default collection.
    static Verdict defaultCollection();

    // A live service answers at once; this only bounds a stuck one.
    static constexpr int kCallTimeoutMs = ServiceCall::kTimeoutMs;
};

}  // namespace vantle::platform
