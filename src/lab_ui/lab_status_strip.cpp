/*
 * Turns the live state of several shared monitors into a few short texts and shows them on an
 * orange plate. Data goes one way: currentInputs gathers the readings into a plain struct,
 * linesFor derives the texts from that struct alone, and setLines moves them into the labels. The
 * last lines shown are kept, so a refresh that changes nothing leaves the labels alone. The height
 * depends on the fonts and is worked out again when the metrics change, never when a text does.
 */
#include "lab_ui/lab_status_strip.h"

#include "foundation/number_text.h"
#include "lab/compile_farm_detector.h"
#include "lab/meeting_cloak.h"
#include "lab/polite_peer.h"
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "sampling/thermal_weather.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "ui_kit/role_label.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace vantle {

// Depends on nothing but its inputs and the localized strings, so each wording can be checked
// without live monitors. A line left without a value in the result is hidden by setLines.
LabStatusStrip::Lines LabStatusStrip::linesFor(const Inputs& in) {
    Lines lines;
    lines.weather = glyph(in.weather).toString() + QLatin1Char(' ') + title(in.weather);
    if (!in.whisperOn) {
        lines.whisperWord = QStringLiteral("Whisper off");
    } else {
        // The word is found by searching the status sentence for "quiet", as in
        // LabTabView::kWhisperQuiet. A status without it, such as "Menubar: speaking (…)", gives
        // "Whisper live". Rewording that sentence therefore changes this word too.
        lines.whisperWord = in.whisperStatus.contains(QStringLiteral("quiet")) ? QStringLiteral("Whisper quiet")
                                                                               : QStringLiteral("Whisper live");
    }
    lines.farmBuilding = in.building;
    // Building wins over cooling down: with both set the word is "Build". "Cool" needs coolingDown
    // alone, and with neither set the farm is idle.
    if (in.building) {
        lines.farmWord = QStringLiteral("Build");
    } else {
        lines.farmWord = in.coolingDown ? QStringLiteral("Cool") : QStringLiteral("Farm idle");
    }
    // No decimals: a temperature of 63.2 and a usage of 41.4 read "63° · 41%".
    lines.readout = NumberText::fixed(in.temperature, 0) + QStringLiteral("° · ") +
                    NumberText::fixed(in.totalUsage, 0) + QStringLiteral("%");
    lines.meetingHush = in.cloaked;
    // Only while the peer really eases the sampling.
    if (in.peerEnabled && in.peerActive && !in.farmBoosting && !in.uiVisible) {
        QString line = DisplayPreferencesStore::localized(QStringLiteral("lab.peer.active"));
        // An unnamed peer gets the bare sentence; a peer called "studio" adds " (studio)" to it.
        if (!in.peerName.isEmpty()) line += QStringLiteral(" (") + in.peerName + QStringLiteral(")");
        lines.peer = line;
    }
    // One urgency at most. A running build hides the weather one, so a build during a storm reads
    // "compile farm running". In other weather with no build the line stays unset.
    if (in.building) {
        lines.urgency = QStringLiteral("Urgency: compile farm running");
    } else if (in.weather == ThermalWeatherKind::heatwave || in.weather == ThermalWeatherKind::storm) {
        lines.urgency = QStringLiteral("Urgency: thermal weather elevated");
    }
    return lines;
}

// The one place where the strip reads the shared monitors and settings. The whisper status is
// handed in because the tab works it out, and it is copied through unchanged.
LabStatusStrip::Inputs LabStatusStrip::currentInputs(const QString& whisperStatus) {
    const CPUMonitor& cpu = CPUMonitor::shared();
    const CompileFarmDetector& farm = CompileFarmDetector::shared();
    const PolitePeer& peer = PolitePeer::shared();
    Inputs in;
    in.weather = ThermalWeather::current();
    in.whisperOn = SettingsKeys::whisperMode.value();
    in.whisperStatus = whisperStatus;
    in.building = farm.isBuilding();
    in.coolingDown = farm.isCoolingDown();
    in.temperature = cpu.temperature();
    in.totalUsage = cpu.totalUsage();
    in.cloaked = MeetingCloak::shared().shouldCloak();
    in.peerEnabled = PolitePeer::isEnabled();
    in.peerActive = peer.isPeerActive();
    in.peerName = peer.peerName();
    in.farmBoosting = farm.isBoosting();
    in.uiVisible = MonitorActivity::isUIVisible();
    return in;
}

namespace {

RoleLabel* orangeLine(FontRole role, QFont::Weight weight, QWidget* parent) {
    auto* label = new RoleLabel(QString(), role, weight, RoleLabel::Tone::custom, parent);
    label->setColor(ThemePalette::orange());
    // One line each: a long peer name must not make the strip taller.
    label->setElided(true);
    // Hidden until setLines has something to show, so a new strip does not start with an empty
    // row.
    label->hide();
    return label;
}

RoleLabel* dot(QWidget* parent) {
    return new RoleLabel(QStringLiteral("·"), FontRole::body, QFont::Normal, RoleLabel::Tone::secondary, parent);
}

// A missing text only hides the label; its old text stays in it, unseen, until the next value
// replaces it.
void showLine(RoleLabel* label, const std::optional<QString>& text) {
    if (text) label->setText(*text);
    label->setVisible(text.has_value());
}

}  // namespace

LabStatusStrip::LabStatusStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lab.statusStrip"));
    ViewTheme::repaintOnThemeChanges(this);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    rows->setSpacing(kSpacing);
    auto* summary = new QHBoxLayout;
    summary->setSpacing(8);
    m_weather = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold, RoleLabel::Tone::primary, this);
    m_whisperWord = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, this);
    m_farmWord = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, this);
    m_readout = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, this);
    summary->addWidget(m_weather);
    summary->addWidget(dot(this));
    summary->addWidget(m_whisperWord);
    summary->addWidget(dot(this));
    summary->addWidget(m_farmWord);
    summary->addStretch(1);
    summary->addWidget(m_readout);
    rows->addLayout(summary);
    m_meetingHush = orangeLine(FontRole::micro, QFont::DemiBold, this);
    // This text never changes; setLines only switches its visibility.
    m_meetingHush->setText(kMeetingHush);
    m_peer = orangeLine(FontRole::micro, QFont::DemiBold, this);
    m_urgency = orangeLine(FontRole::micro, QFont::Normal, this);
    rows->addWidget(m_meetingHush);
    rows->addWidget(m_peer);
    rows->addWidget(m_urgency);
    // What the hidden lines leave stays empty at the bottom of the plate.
    rows->addStretch(1);
    reserveHeight();
}

// Must run again whenever the fonts change, since the height is fixed and the layout cannot grow
// it. With a summary row of 15 and lines of 13 it gives 2 × 10 + 15 + 3 × (4 + 13) = 86.
void LabStatusStrip::reserveHeight() {
    // From the fonts, not the texts: no reading or line that comes and goes changes it.
    const UIMetrics metrics = UIMetrics::of(this);
    const auto lineHeight = [&metrics](FontRole role, QFont::Weight weight) {
        return QFontMetrics(metrics.font(role, weight)).height();
    };
    // The summary row mixes a caption label, dots in the body font and micro words, of which the
    // farm word can turn semibold. The tallest of these sets the row's height.
    const int summary =
        std::max({lineHeight(FontRole::caption, QFont::DemiBold), lineHeight(FontRole::body, QFont::Normal),
                  lineHeight(FontRole::micro, QFont::DemiBold)});
    // The urgency line is drawn in normal weight, but all three conditional lines are reserved at
    // the semibold height.
    const int line = lineHeight(FontRole::micro, QFont::DemiBold);
    setFixedHeight(2 * kPadding + summary + kConditionalLines * (kSpacing + line));
}

bool LabStatusStrip::event(QEvent* event) {
    if (ViewTheme::isMetricsChange(event)) reserveHeight();
    return QWidget::event(event);
}

void LabStatusStrip::refresh(const QString& whisperStatus) { setLines(linesFor(currentInputs(whisperStatus))); }

void LabStatusStrip::setLines(const Lines& lines) {
    // The second test is for a new strip: its m_lines already equals a default Lines, yet nothing
    // has been put into the labels. Text made by linesFor has at least a space in the weather
    // field, so after the first real refresh equality alone decides.
    if (lines == m_lines && !m_weather->text().isEmpty()) return;
    m_lines = lines;
    m_weather->setText(lines.weather);
    m_whisperWord->setText(lines.whisperWord);
    m_farmWord->setText(lines.farmWord);
    // Both branches set weight and colour, because the label keeps what the previous call gave it
    // and has to come back from semibold orange when the build ends.
    if (lines.farmBuilding) {
        m_farmWord->setRole(FontRole::micro, QFont::DemiBold);
        m_farmWord->setColor(ThemePalette::orange());
    } else {
        m_farmWord->setRole(FontRole::micro, QFont::Normal);
        m_farmWord->setTone(RoleLabel::Tone::secondary);
    }
    m_readout->setText(lines.readout);
    m_meetingHush->setVisible(lines.meetingHush);
    showLine(m_peer, lines.peer);
    showLine(m_urgency, lines.urgency);
}

void LabStatusStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    // Half a pixel in on each side puts the 1 wide outline on pixel centres, so it stays sharp and
    // is not cut off at the widget's edge.
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    p.fillPath(plate, ViewTheme::withOpacity(ThemePalette::orange(), 0.08));
    p.setPen(QPen(ViewTheme::withOpacity(ThemePalette::orange(), 0.3), 1));
    p.drawPath(plate);
}

}  // namespace vantle
