#pragma once

#include "ui_kit/pressable_view.h"

#include <QColor>
#include <QString>

namespace vantle {

// One chip of the Lab's table of contents: the card's short name in the
// accent colour inside a thin capsule outline. A press asks for its card.
class LabJumpChip : public PressableView {
    Q_OBJECT
public:
    static constexpr double kOutlineWidth = 0.8;

    LabJumpChip(const QString& id, const QString& titleKey, const QColor& accent, double outlineOpacity,
                QWidget* parent = nullptr);

    const QString& id() const { return m_id; }
    QColor accent() const { return m_accent; }
    QColor outlineColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void jumpRequested(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    void applyLanguage();

    QString m_id;
    QString m_titleKey;
    QColor m_accent;
    double m_outlineOpacity;
};

}  // namespace vantle
