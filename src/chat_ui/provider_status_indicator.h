#pragma once

#include "chat/ai_provider_status.h"

#include <QColor>
#include <QWidget>

namespace vantle {

// One provider's connection state as a small dot, ringed while its
// connection test runs or its stored key is being read; the tooltip tells the
// details (the error text of a failed test among them, shown as written).
class ProviderStatusIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDotDiameter = 6;
    static constexpr double kRingDiameter = 9;

    explicit ProviderStatusIndicator(const AIProviderStatus& status = AIProviderStatus::initial(),
                                     QWidget* parent = nullptr);

    void setStatus(const AIProviderStatus& status);
    const AIProviderStatus& status() const { return m_status; }
    QColor dotColor() const { return stateColor(m_status.state, this); }
    bool showsRing() const { return m_status.isChecking || m_status.state == AIConnectionState::readingKey; }
    // A state without a verdict fades into the secondary text of the palette
    // the widget stands on.
    static QColor stateColor(AIConnectionState state, const QWidget* widget);
    QColor ringColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    AIProviderStatus m_status;
};

}  // namespace vantle
