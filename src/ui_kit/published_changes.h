#pragma once

#include <QObject>

#include <functional>

namespace vantle {

// Runs a view's refresh after any published value of the observed monitors
// changed: once per turn of the event loop, however many values a sample
// assigned together.
class PublishedChanges : public QObject {
    Q_OBJECT
public:
    PublishedChanges(QObject* owner, std::function<void()> onChange);

    // Follows every property of `source` that has a change signal.
    void observe(const QObject* source);
    bool isPending() const { return m_pending; }

private Q_SLOTS:
    void changed();

private:
    std::function<void()> m_onChange;
    bool m_pending = false;
};

}  // namespace vantle
