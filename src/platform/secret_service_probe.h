#pragma once

#include <QString>

namespace vantle::platform {

// Asks the Secret Service itself whether an item of the keyring exists. The
// keyring library reports "not found" also for an item it could not unlock
// (a locked collection, a dismissed prompt), so absence is trusted only when
// the service answers, its default collection is open and no item matches.
class SecretServiceProbe {
public:
    enum class Verdict { Absent, Present, Locked, NoService, Failed };
    // The item QtKeychain keeps for `service` and `account`.
    static Verdict lookUp(const QString& service, const QString& account);
};

}  // namespace vantle::platform
