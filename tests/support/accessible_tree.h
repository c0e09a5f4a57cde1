#pragma once

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace vantle::test {

// What a screen reader finds in a running program: its objects on the
// accessibility bus of the session bus (the bus starts on its first use; the
// program runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1).
class AccessibleTree {
public:
    struct Node {
        QString path;
        QString parent;
        QString name;
        QString role;   // AT-SPI's role name: "push button", "label", "chart", …
        QRect extents;  // on the screen; empty when not shown
        quint64 states = 0;
        bool has(int state) const { return states & (quint64(1) << state); }
    };
    // AT-SPI's state numbers.
    static constexpr int kCollapsed = 5;
    static constexpr int kEnabled = 8;
    static constexpr int kExpandable = 9;
    static constexpr int kExpanded = 10;
    static constexpr int kFocusable = 11;
    static constexpr int kFocused = 12;
    static constexpr int kShowing = 25;
    static constexpr int kVisible = 30;

    // The objects of process `pid`, once it is on the accessibility bus
    // (within `timeoutMs`); none when it never shows there.
    static std::optional<AccessibleTree> of(qint64 pid, int timeoutMs = 20000);

    // Every object, depth first.
    QList<Node> nodes() const;
    // The object's states now.
    quint64 statesOf(const QString& path) const;
    // Where the object is on the screen now; empty when it is not shown.
    QRect extentsOf(const QString& path) const;

private:
    AccessibleTree(QDBusConnection bus, QString service);

    QDBusConnection m_bus;
    QString m_service;
};

}  // namespace vantle::test
