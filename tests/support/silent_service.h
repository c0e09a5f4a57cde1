#pragma once

#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <atomic>

namespace vantle::test {

// A D-Bus object that takes every call and never answers one, for a
// `FakeServiceHost`: a service hung on the bus.
class SilentService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        message.setDelayedReply(true);
        ++m_calls;
        return true;
    }
    int calls() const { return m_calls.load(); }

private:
    std::atomic<int> m_calls{0};
};

}  // namespace vantle::test
