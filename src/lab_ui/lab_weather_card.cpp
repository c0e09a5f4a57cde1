/*
 * Fills a card with the current thermal weather, the CPU readings behind it and a switch for the
 * weather's menu bar slot. The constructor builds the rows with empty texts, connects three
 * sources of change and then runs each update method once, so nothing stays blank until the first
 * change arrives. Changes observed on the CPU monitor lead to sync(), changes of the stored slots
 * to syncSwitch() and a new language to applyLanguage(). The static functions only turn values
 * into text or a colour; sync() puts their results into the labels.
 */
#include "lab_ui/lab_weather_card.h"

#include "foundation/number_text.h"
#include "sampling/cpu_monitor.h"
#include "sampling/thermal_weather.h"
#include "settings/display_preferences_store.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"
#include "ui_kit/settings_switch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantle {

QString LabWeatherCard::headline(ThermalWeatherKind kind) {
    return glyph(kind).toString() + QLatin1Char(' ') + title(kind);
}

QColor LabWeatherCard::headlineColor(ThermalWeatherKind kind) {
    const bool alarming = kind == ThermalWeatherKind::heatwave || kind == ThermalWeatherKind::storm;
    // The invalid QColor is a signal, not a colour: sync() tests isValid() and goes back to the
    // label's tone instead of painting it.
    return alarming ? ThemePalette::orange() : QColor();
}

QString LabWeatherCard::detail(double temperature, double totalUsage, platform::ThermalState state) {
    return NumberText::fixed(temperature, 0) + QStringLiteral("°C · CPU ") + NumberText::fixed(totalUsage, 0) +
           QStringLiteral("% · ") + CPUMonitor::thermalStateText(state);
}

LabWeatherCard::LabWeatherCard(LabCardHost&, CPUMonitor& cpu, QWidget* parent) : QWidget(parent), m_cpu(cpu) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    m_title = new RoleLabel(QString(), FontRole::label, QFont::DemiBold, RoleLabel::Tone::primary, this);
    rows->addWidget(m_title);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    m_headline = new RoleLabel(QString(), FontRole::headline, QFont::Bold, RoleLabel::Tone::primary, this);
    m_detail = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, this);
    // The two labels use different font roles, so they are lined up on their text baseline rather
    // than on their box edges.
    line->addWidget(m_headline, 0, Qt::AlignBaseline);
    line->addWidget(m_detail, 0, Qt::AlignBaseline);
    line->addStretch(1);
    rows->addLayout(line);
    m_hint = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, this);
    m_hint->setWordWrap(true);
    rows->addWidget(m_hint);
    m_switch = new SettingsSwitch(QString(), this);
    m_switch->setLabelStyle(FontRole::caption, QFont::Normal);
    rows->addWidget(m_switch);

    // Only the user's press: setting the state from the stored list acts on nothing.
    connect(m_switch, &SettingsSwitch::clicked, this,
            [](bool on) { MenuBarConfig::setSlot(MenuBarSlot::weather, on); });
    // The stored slots can also be changed from outside this card; the switch then follows the
    // stored list.
    SettingsKeys::menuBarSlots.onChange(this, [this] { syncSwitch(); });
    auto* readings = new PublishedChanges(this, [this] { sync(); });
    readings->observe(&cpu);
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this,
            &LabWeatherCard::applyLanguage);
    applyLanguage();
    sync();
    syncSwitch();
}

void LabWeatherCard::applyLanguage() {
    m_title->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.weather")));
    m_hint->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.weather.hint")));
    m_switch->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.weather.menubar")));
    // Copied from the text set just above, so a screen reader hears the translated label; the
    // order of the two calls matters.
    m_switch->setAccessibleName(m_switch->text());
    // A translated label can be longer or shorter than the last one, so the layout is told to ask
    // for the size again.
    m_switch->updateGeometry();
}

void LabWeatherCard::sync() {
    // Read once, so that the headline and its colour describe the same weather.
    const ThermalWeatherKind kind = ThermalWeather::current();
    m_headline->setText(headline(kind));
    const QColor colour = headlineColor(kind);
    // The label is reused for each reading, so an earlier colour has to be undone. After a storm
    // the headline is orange; when a calmer kind follows, headlineColor() is invalid and the
    // primary tone replaces the orange.
    if (colour.isValid()) {
        m_headline->setColor(colour);
    } else {
        m_headline->setTone(RoleLabel::Tone::primary);
    }
    m_detail->setText(detail(m_cpu.temperature(), m_cpu.totalUsage(), m_cpu.thermalState()));
}

void LabWeatherCard::syncSwitch() { m_switch->setChecked(MenuBarConfig::isEnabled(MenuBarSlot::weather)); }

}  // namespace vantle
