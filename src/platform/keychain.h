#pragma once

#include <QByteArray>
#include <QString>

namespace vantle::platform {

// Generic-password items of the desktop keyring: the Secret Service through
// QtKeychain, never its plain-file fallback. Every call blocks until the
// keyring answers. An absent or locked keyring answers at once: the service
// is asked first, and no job ever raises an unlock prompt. A job runs only on
// an open keyring, one at a time on a thread of its own (so a caller's event
// loop is never re-entered), for at most kTimeLimitMs.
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

    static constexpr int kTimeLimitMs = 30000;
};

}  // namespace vantle::platform
