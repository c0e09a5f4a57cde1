#pragma once

#include "chat/ai_provider.h"
#include "chat/ai_provider_status.h"
#include "ui_kit/pressable_view.h"

#include <QColor>

namespace vantle {

class ProviderStatusIndicator;

// One provider of the picker: its name and status dot on a capsule, tinted
// with the accent while it is the selected one.
class ProviderChip : public PressableView {
    Q_OBJECT
public:
    ProviderChip(AIProvider provider, std::function<void()> action, QWidget* parent = nullptr);

    AIProvider provider() const { return m_provider; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setStatus(const AIProviderStatus& status);
    ProviderStatusIndicator* indicator() const { return m_indicator; }
    QString title() const { return text(); }

    QColor titleColor() const;
    QColor fillColor() const;
    QColor outlineColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont titleFont() const;

    const AIProvider m_provider;
    bool m_selected = false;
    ProviderStatusIndicator* m_indicator;
};

}  // namespace vantle
