#pragma once

// A D-Bus object that takes every call and never answers one: a service that
// hangs. Registered over a whole tree, it is silent at every path.

#include <QDBusVirtualObject>

namespace vantle::bench {

class SilentObject : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

}  // namespace vantle::bench
