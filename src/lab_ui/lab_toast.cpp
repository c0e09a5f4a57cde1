#include "lab_ui/lab_toast.h"

#include <QTimer>

namespace vantle {

LabToast::LabToast(std::chrono::milliseconds lifetime, QObject* parent) : QObject(parent), m_lifetime(lifetime) {}

void LabToast::show(const QString& text) {
    setText(text);
    // Owned by the toast: no expiry runs after it is gone.
    QTimer::singleShot(m_lifetime, this, [this, text] { expire(text); });
}

void LabToast::expire(const QString& text) {
    if (m_text == text) setText(QString());
}

void LabToast::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    Q_EMIT textChanged();
}

}  // namespace vantle
