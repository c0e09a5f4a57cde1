#pragma once

#include <QObject>
#include <QString>

#include <chrono>

namespace vantle {

// The Lab's short confirmation: a text that clears itself after its
// lifetime. A newer text keeps its own full lifetime: the older expiry finds
// a different text and leaves it. Main thread.
class LabToast : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLifetime{2000};

    explicit LabToast(std::chrono::milliseconds lifetime = kLifetime, QObject* parent = nullptr);

    // Empty: no toast.
    const QString& text() const { return m_text; }
    void show(const QString& text);
    // The expiry of `text`: clears the toast only while it still shows it.
    void expire(const QString& text);

Q_SIGNALS:
    void textChanged();

private:
    void setText(const QString& text);

    std::chrono::milliseconds m_lifetime;
    QString m_text;
};

}  // namespace vantle
