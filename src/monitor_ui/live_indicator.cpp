/*
 * Builds a row of a pulsing dot and a localized caption, keeps the caption in the chosen language,
 * and turns a tap into an easter egg request.
 */
#include "monitor_ui/live_indicator.h"

#include "foundation/easter_egg_request.h"
#include "settings/display_preferences_store.h"
#include "ui_kit/live_pulse_dot.h"
#include "ui_kit/role_label.h"
#include "ui_kit/tap_gesture.h"

#include <QHBoxLayout>

namespace vantle {

LiveIndicator::LiveIndicator(FontRole role, int spacing, double opacity, QWidget* parent) : QWidget(parent) {
    setToolTip(QStringLiteral("…"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(new LivePulseDot, 0, Qt::AlignVCenter);
    m_label = new RoleLabel(DisplayPreferencesStore::localized(QStringLiteral("live")), role, QFont::Normal,
                            RoleLabel::Tone::secondary);
    m_label->setOpacity(opacity);
    row->addWidget(m_label);
    // The caption is looked up once at construction, so a language change has to set it again;
    // with `this` as context the connection ends with the widget.
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this,
            [this] { m_label->setText(DisplayPreferencesStore::localized(QStringLiteral("live"))); });
    TapGesture::attach(this, [] { postEasterEggReveal(); });
}

}  // namespace vantle
