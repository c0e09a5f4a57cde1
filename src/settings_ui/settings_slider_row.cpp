/*
 * Joins a label, a whole-number slider and a value text in one row. A user's move runs from the
 * slider to the text and out through moved, while setValue sets slider and text separately, so the
 * text can show a number the slider cannot reach.
 */
#include "settings_ui/settings_slider_row.h"

#include "ui_kit/page_slider.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace vantle {

SettingsSliderRow::SettingsSliderRow(const QString& label, int minimum, int maximum, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new RoleLabel(label, FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, this);
    m_slider = new PageSlider(Qt::Horizontal, this);
    m_slider->setRange(minimum, maximum);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setMaximumWidth(kSliderMaximumWidth);
    m_slider->setAccessibleName(label);
    m_value = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold, RoleLabel::Tone::primary, this);
    // A fixed width keeps the slider from shifting as the number of digits changes.
    m_value->setFixedWidth(kValueWidth);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(title, 1);
    row->addWidget(m_slider, 1);
    row->addWidget(m_value);
    // valueChanged also follows setValue, which is blocked; a drag sends one per whole value.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_value->setText(valueText(value));
        Q_EMIT moved(value);
    });
}

void SettingsSliderRow::setValue(double value) {
    const QSignalBlocker blocker(m_slider);
    // The clamp comes before the cast because an int cannot hold every double. On a 0 to 100
    // slider, 150.7 becomes 150, the slider stops at 100 and the text shows 150. NaN or infinity
    // leaves the slider where it was.
    if (std::isfinite(value)) m_slider->setValue(int(std::clamp(value, -1e9, 1e9)));
    m_value->setText(valueText(value));
}

QString SettingsSliderRow::valueText() const { return m_value->text(); }

QString SettingsSliderRow::valueText(double value) {
    const double truncated = std::trunc(value);
    // The bound lies just under the largest long long, about 9.22e18, so the cast below is
    // defined.
    if (!std::isfinite(truncated) || std::abs(truncated) > 9.2e18) return QStringLiteral("—");
    return QString::number(static_cast<long long>(truncated));
}

}  // namespace vantle
