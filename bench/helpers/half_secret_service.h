#pragma once

// A Secret Service (org.freedesktop.secrets) that answers the program's own
// look-ups (SearchItems finds an item, ReadAlias gives an unlocked default
// collection) but never the keyring library: a connection that asks for the
// service's properties (GetAll, as the library's proxy does first) or opens a
// session is the library's, and hears nothing more than its properties.
// Prints "call SENDER MEMBER answered|silent" for each call.

#include <QDBusVirtualObject>
#include <QSet>

namespace vantle::bench {

class HalfSecretService : public QDBusVirtualObject {
public:
    static constexpr char kPath[] = "/org/freedesktop/secrets";

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QSet<QString> m_library;
};

}  // namespace vantle::bench
