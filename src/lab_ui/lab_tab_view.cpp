/*
 * Lays out the Lab page in a scroll area and decides when the stores behind it run. Showing the
 * tab sets m_onScreen, which gates the live updates: whisper status, strip and ghost-load feed all
 * wait while it is false. Changes in the monitors lead to refreshWhisperStatus or refreshStrip,
 * and a changed status is announced by a signal that the strip and the whisper card both follow.
 * Cards reach the tab as their LabCardHost, for toasts and for a new whisper status. Jump requests
 * go from the contents chips through jumpTo to the scroll anchor.
 */
#include "lab_ui/lab_tab_view.h"

#include "battery/battery_monitor.h"
#include "foundation/build_channel.h"
#include "foundation/snapshot_part.h"
#include "lab/compile_farm_detector.h"
#include "lab/cooling_confession_store.h"
#include "lab/ghost_load_tracker.h"
#include "lab/lab_status_writer.h"
#include "lab/lab_time_scrub_store.h"
#include "lab/meeting_cloak.h"
#include "lab/overnight_watch_store.h"
#include "lab/polite_peer.h"
#include "lab/power_receipt_store.h"
#include "lab/soc_budget_store.h"
#include "lab/thermal_forecast_store.h"
#include "lab_ui/lab_card_entry.h"
#include "lab_ui/lab_alibi_card.h"
#include "lab_ui/lab_card_frame.h"
#include "lab_ui/lab_detective_card.h"
#include "lab_ui/lab_header.h"
#include "lab_ui/lab_presets.h"
#include "lab_ui/lab_status_strip.h"
#include "lab_ui/lab_table_of_contents.h"
#include "lab_ui/lab_toast.h"
#include "lab_ui/lab_whisper_card.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "sampling/thermal_weather.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "status/whisper_engine.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"
#include "ui_kit/scroll_anchor.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/vantle_motion.h"
#include "ui_kit/view_theme.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

namespace vantle {

QString LabTabView::whisperStatusText(bool cloaked, bool whisperOn, const WhisperState& state) {
    if (cloaked) return kWhisperCloaked;
    if (!whisperOn) return kWhisperOff;
    // The reason is dereferenced unchecked, which relies on a speaking state having one. Keep the
    // isSpeaking test in front of it.
    if (state.isSpeaking()) return QStringLiteral("Menubar: speaking (") + *state.reason() + QStringLiteral(")");
    return kWhisperQuiet;
}

// The limit itself is not low: discharging at 24 gives true, at 25 false. A machine without a
// battery is never low, whatever level it reports.
bool LabTabView::isLowBattery(bool present, bool charging, int levelPercent) {
    return present && !charging && levelPercent < 25;
}

LabTabView::LabTabView(QWidget* parent) : LabTabView(LabCardEntry::all(), parent) {}

// The toast exists before the cards are built, since each card is given this tab as its host while
// it is being made. The signal connections come last, after every widget their handlers touch has
// been created.
LabTabView::LabTabView(const QList<LabCardEntry>& cards, QWidget* parent)
    : QWidget(parent), m_toast(new LabToast(LabToast::kLifetime, this)) {
    ViewTheme::repaintOnThemeChanges(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->viewport()->setAutoFillBackground(false);
    ViewTheme::useSlimScrollBars(m_scroll);
    m_anchor = new ScrollAnchor(m_scroll);
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("lab.page"));
    m_page->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_page);
    m_column->setSpacing(kSpacing);
    m_header = new LabHeader(m_page);
    m_column->addWidget(m_header);
    m_strip = new LabStatusStrip(m_page);
    m_column->addWidget(m_strip);
    m_toc = new LabTableOfContents(m_page);
    connect(m_toc, &LabTableOfContents::jumpRequested, this, &LabTabView::jumpTo);
    m_column->addWidget(m_toc);
    m_presets = new LabPresets(*this, m_page);
    m_column->addWidget(m_presets);
    buildCards(cards);
    m_toastLabel = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::custom, m_page);
    m_toastLabel->setColor(ThemePalette::orange());
    m_toastLabel->setWordWrap(true);
    m_toastLabel->hide();
    m_column->addWidget(m_toastLabel);
    m_column->addStretch(1);
    m_scroll->setWidget(m_page);
    outer->addWidget(m_scroll);
    applyMetrics();

    connect(m_toast, &LabToast::textChanged, this, &LabTabView::syncToast);
    // The strip derives its whisper word from the status sentence, so it has to follow each change
    // of it.
    connect(this, &LabTabView::whisperStatusChanged, this, &LabTabView::refreshStrip);
    // Once per turn of the loop, however many readings one sample moved.
    auto* stripInputs = new PublishedChanges(this, [this] { refreshStrip(); });
    stripInputs->observe(&CPUMonitor::shared());
    stripInputs->observe(&CompileFarmDetector::shared());
    stripInputs->observe(&MeetingCloak::shared());
    stripInputs->observe(&PolitePeer::shared());
    onAnySettingChange(
        this, [this] { refreshStrip(); }, SettingsKeys::whisperMode, SettingsKeys::meetingCloak,
        SettingsKeys::politePeer);
    // Shared by the CPU readings and the build state, the live inputs that can change the whisper
    // sentence while the tab is open. Off screen it does nothing; handleAppear catches up.
    const auto refreshOnScreen = [this] {
        if (m_onScreen) refreshWhisperStatus();
    };
    CPUMonitor& cpu = CPUMonitor::shared();
    SnapshotPart::follow(
        cpu, this, [](const CPUSnapshot& s) { return std::tuple(s.temperature, s.totalUsage); }, refreshOnScreen);
    connect(&CompileFarmDetector::shared(), &CompileFarmDetector::isBuildingChanged, this, refreshOnScreen);
    ProcessMonitor& processes = ProcessMonitor::shared();
    // The radar integrates over the time between lists: each landing counts, moved or not.
    connect(&processes, &ProcessMonitor::passed, this, [this, &processes] {
        if (m_onScreen) feedGhostLoad(processes.topByCPU());
    });
}

// A tab deleted while showing cannot count on its own hideEvent: when the QWidget destructor runs,
// this override is already gone. The claim on the process monitor, made with this pointer, is
// therefore given back here.
LabTabView::~LabTabView() {
    if (m_onScreen) handleDisappear();
}

// Frames go into the column in the order of the list, and m_frames keeps the same order for
// lookups. The links between cards are made after the loop, when all of them exist, so the order
// of the list does not matter to them.
void LabTabView::buildCards(const QList<LabCardEntry>& cards) {
    for (const LabCardEntry& entry : cards) {
        auto* frame = new LabCardFrame(entry.id, entry.make(*this), m_page);
        frame->setAccessibleName(DisplayPreferencesStore::localized(entry.titleKey));
        m_frames.append(frame);
        m_column->addWidget(frame);
    }
    // The alibi investigates afresh; the detective card shows what it found.
    auto* alibi = card<LabAlibiCard>(QStringLiteral("alibi"));
    // Either pointer is null when the list lacks that card or holds another type under its id, as
    // a shorter test list may. The link is made only when both are there.
    auto* detective = card<LabDetectiveCard>(QStringLiteral("detective"));
    if (alibi && detective) connect(alibi, &LabAlibiCard::reportRefreshed, detective, &LabDetectiveCard::showReport);
    if (auto* whisper = card<LabWhisperCard>(QStringLiteral("whisper"))) {
        // Set once by hand, because the signal fires only on a change and the card would otherwise
        // have no status until then.
        whisper->setStatus(m_whisperStatus);
        connect(this, &LabTabView::whisperStatusChanged, whisper,
                [this, whisper] { whisper->setStatus(m_whisperStatus); });
    }
}

// Returns the first match, so ids should be unique: a second card with the same id could not be
// reached by a jump. An unknown id gives null, which callers must check.
LabCardFrame* LabTabView::cardFrame(const QString& id) const {
    for (LabCardFrame* frame : m_frames) {
        if (frame->id() == id) return frame;
    }
    return nullptr;
}

// Only the side padding follows the metrics, rounded to whole pixels; the top and bottom padding
// is constant.
void LabTabView::applyMetrics() {
    const int hPad = int(std::lround(UIMetrics::of(this).hPad));
    m_column->setContentsMargins(hPad, kVerticalPadding, hPad, kVerticalPadding);
}

bool LabTabView::event(QEvent* event) {
    if (ViewTheme::isMetricsChange(event)) applyMetrics();
    return QWidget::event(event);
}

void LabTabView::showToast(const QString& text) { m_toast->show(text); }

QString LabTabView::toast() const { return m_toast->text(); }

void LabTabView::syncToast() {
    // No text, no row: the column ends with the last card.
    m_toastLabel->setText(m_toast->text());
    m_toastLabel->setVisible(!m_toast->text().isEmpty());
}

void LabTabView::refreshWhisperStatus() {
    const ThermalWeatherKind weather = ThermalWeather::current();
    QString status;
    // While cloaked the sentence is fixed, and the whisper engine is not evaluated at all.
    if (MeetingCloak::shared().shouldCloak()) {
        status = kWhisperCloaked;
    } else {
        const CompileFarmDetector& farm = CompileFarmDetector::shared();
        const BatteryMonitor& battery = BatteryMonitor::shared();
        const CPUMonitor& cpu = CPUMonitor::shared();
        // A forced speaking state counts as a running build for the engine.
        const bool building = farm.isBuilding() || farm.forceSpeaking();
        const bool lowBattery = isLowBattery(battery.isPresent(), battery.isCharging(), battery.levelPercent());
        // Evaluated also with whisper mode off: it keeps the engine's temperature baseline current.
        const WhisperState state = WhisperEngine::shared().evaluate(cpu.totalUsage(), cpu.temperature(), weather,
                                                                    building, lowBattery);
        // The cloaked case was handled above, hence the constant false.
        status = whisperStatusText(false, SettingsKeys::whisperMode.value(), state);
    }
    // The signal goes out only for a new sentence, so frequent CPU readings do not make the strip
    // and the whisper card redo their text. The member is set first because the listeners read it.
    if (status == m_whisperStatus) return;
    m_whisperStatus = status;
    Q_EMIT whisperStatusChanged();
}

void LabTabView::refreshStrip() {
    // Off screen it waits: coming on screen refreshes it.
    if (m_onScreen) m_strip->refresh(m_whisperStatus);
}

void LabTabView::feedGhostLoad(const QList<ProcessSnapshot>& processes) {
    GhostLoadTracker::shared().ingest(processes);
}

void LabTabView::jumpTo(const QString& id) {
    m_jumpTarget = id;
    scrollToJumpTarget();
}

// Uses up the stored target: an id without a card is dropped rather than kept for later. The
// duration is divided by 1000.0, not 1000, so 250 ms becomes 0.25 s instead of an integer zero.
void LabTabView::scrollToJumpTarget() {
    if (!m_jumpTarget) return;
    LabCardFrame* frame = cardFrame(*m_jumpTarget);
    // Cleared at once, so the same chip scrolls again.
    m_jumpTarget.reset();
    if (!frame) return;
    // Landed, it stays on the card while cards above it still grow (the time
    // scrub's first samples).
    m_anchor->glideTo(frame, VantleMotion::easeInOut(kJumpDuration.count() / 1000.0));
}

void LabTabView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag makes start and stop come in pairs. Restoring a minimized window sends another show
    // event, which must not run the start sequence again.
    if (!m_onScreen) handleAppear();
}

void LabTabView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimizing the window also sends a hide event, but Qt still reports the widget as visible
    // then, so the stores keep running. Only a real hide, such as switching tabs, stops them.
    if (m_onScreen && !isVisible()) handleDisappear();
}

// The flag goes first because refreshStrip does nothing without it. The status is worked out
// before the strip, which shows it. The explicit strip refresh is needed when the status has not
// changed and no signal was sent; if one was, setLines drops the repeat.
void LabTabView::handleAppear() {
    m_onScreen = true;
    ProcessMonitor::shared().want(this, true);
    refreshWhisperStatus();
    refreshStrip();
    ThermalForecastStore::shared().start();
    OvernightWatchStore::shared().start();
    // Release builds stop here: they start only the forecast and the overnight watch, and none of
    // the stores below.
    if (!BuildChannel::isPrerelease()) return;
    CompileFarmDetector::shared().start();
    PowerReceiptStore::shared().start();
    LabTimeScrubStore::shared().start();
    LabStatusWriter::shared().start();
    GhostLoadTracker::shared().start();
    MeetingCloak::shared().start();
    PolitePeer::shared().start();
    SOCBudgetStore::shared().start();
    CoolingConfessionStore::shared().start();
}

void LabTabView::handleDisappear() {
    m_onScreen = false;
    ProcessMonitor::shared().want(this, false);
    // The rest keep running behind the tab: the status item and the status file read them.
    LabTimeScrubStore::shared().stop();
    GhostLoadTracker::shared().stop();
}

void LabTabView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemePalette::background(DisplayPreferencesStore::shared().appearanceMode()));
}

}  // namespace vantle
