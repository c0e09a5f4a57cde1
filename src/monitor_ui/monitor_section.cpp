/*
 * Provides the header, the folding body and the refresh rules that concrete sections build on. A
 * tap only writes the expansion setting; the setting's change then runs applyExpansion(), which
 * moves the fold and emits expandedChanged. Published readings pass through refreshIfOnScreen(),
 * which either refreshes or marks the section stale until catchUp() finds it in view. The
 * summary's width is fitted by hand in fitSummary(), driven by new texts and by the header's
 * resize and layout events.
 */
#include "monitor_ui/monitor_section.h"

#include "monitor_ui/mini_graph_view.h"
#include "monitor_ui/pressable_container.h"
#include "monitor_ui/section_chevron.h"
#include "settings/display_preferences_store.h"
#include "settings/section_expansion_store.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/accessible_description.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/fold_reveal.h"
#include "ui_kit/minimal_divider.h"
#include "ui_kit/pressable_view.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/vantle_motion.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantle {
namespace {

constexpr int kLeastSpace = 4;  // between the title and what follows it
constexpr double kSummaryMinimumScale = 0.8;

// The header's bar, slightly rounded, in its palette's window colour (the accent).
class AccentBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is read at paint time, so setAccent() only has to change the palette; Qt
        // repaints the widget on a palette change.
        p.setBrush(palette().color(QPalette::Window));
        p.drawRoundedRect(QRectF(rect()), 1, 1);
    }
};

}  // namespace

MonitorSection::MonitorSection(const QString& title, const QColor& accent, const Setting<bool>& expansion,
                               QWidget* parent)
    : QWidget(parent), m_expansion(expansion) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new PressableContainer([this] { toggle(); }, this);
    auto* row = new QHBoxLayout(m_header);
    row->setSpacing(8);
    m_accentBar = new AccentBar(m_header);
    m_accentBar->setFixedSize(3, 22);
    row->addWidget(m_accentBar);
    m_title = new RoleLabel(title, FontRole::label, QFont::DemiBold);
    row->addWidget(m_title);
    // Takes the spare width, which pushes the sparkline, summary and chevron to the right edge.
    row->addItem(new QSpacerItem(kLeastSpace, 0, QSizePolicy::MinimumExpanding));
    m_spark = new MiniGraphView;
    m_spark->setFixedSize(kSparkWidth, kSparkHeight);
    m_spark->hide();
    row->addWidget(m_spark);
    m_summary = new RoleLabel(QString(), FontRole::caption, QFont::Medium, RoleLabel::Tone::secondary);
    m_summary->setElided(true);
    m_summary->setMinimumScale(kSummaryMinimumScale);
    m_summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_summary);
    m_chevron = new SectionChevron;
    row->addWidget(m_chevron);
    column->addWidget(m_header);
    // The filter lets the summary be fitted again when the header changes without a new reading.
    m_header->installEventFilter(this);
    AccessibleDescription::describe(this, AccessibleDescription::Role::group, [this] { return m_title->text(); });
    AccessibleDescription::describe(
        m_header, AccessibleDescription::Role::button, [this] { return m_title->text(); },
        [this] { return m_summary->text(); });
    AccessibleDescription::describeExpansion(m_header, [this] { return m_expanded; });

    auto* body = new QWidget;
    m_content = new QVBoxLayout(body);
    m_content->setSpacing(6);
    // Read before the fold is opened or closed, so the section starts in its stored state. Later
    // changes come through the subscription below.
    m_expanded = SectionExpansionStore::isExpanded(storageKey());
    m_fold = new FoldReveal(VantleMotion::spring(), FoldReveal::Entry::fromTopEdge, this);
    m_fold->setContent(body);
    m_fold->setOpen(m_expanded);
    column->addWidget(m_fold);

    // The hairline sits in a box of its own so that applyInsets() can indent it through the box's
    // margins.
    m_divider = new QWidget(this);
    auto* dividerBox = new QVBoxLayout(m_divider);
    dividerBox->setContentsMargins(0, 0, 0, 0);
    dividerBox->addWidget(new MinimalDivider);
    column->addWidget(m_divider);

    // Needs the accent bar and the sparkline to exist. m_accent starts as an invalid colour, so a
    // valid first accent passes the equality check and is applied.
    setAccent(accent);
    m_expansion.onChange(this, [this] { applyExpansion(); });
    // The signal reports later changes only, so the chevron is given the starting value by hand.
    m_chevron->setOpenness(m_fold->openness());
    connect(m_fold, &FoldReveal::opennessChanged, m_chevron, &SectionChevron::setOpenness);
    applyInsets();
}

void MonitorSection::setTitle(const QString& title) {
    if (m_title->text() != title) m_title->setText(title);
}

void MonitorSection::setAccent(const QColor& accent) {
    if (m_accent == accent) return;
    m_accent = accent;
    QPalette palette = m_accentBar->palette();
    palette.setColor(QPalette::Window, accent);
    m_accentBar->setPalette(palette);
    m_spark->setColor(accent);
}

void MonitorSection::setSummary(const QString& summary) {
    if (summary == m_summary->text()) return;
    m_summary->setText(summary);
    fitSummary();
}

void MonitorSection::fitSummary() {
    // As wide as its text where the header has room, else the room: painting
    // shrinks the text to 0.8 within it, then cuts it. Fixed sizes: a new
    // reading asks a layout pass only when its width changes.
    const auto* row = m_header->layout();
    // The layout's minimum includes the summary's present width, which has to come off again. With
    // a minimum of 270 and a summary held at 90, the other items and margins need 180.
    const int others = row->minimumSize().width() - m_summary->minimumWidth();
    // The summary's width must not hold the header at it: a narrower header shrinks it.
    if (m_header->minimumWidth() != others) m_header->setMinimumWidth(others);
    // A header 300 wide then leaves 120. A text of 90 gets 90; one of 150 gets 120 and just fits
    // at scale 0.8; one of 160 would still need 128 and is cut. A header narrower than the other
    // items gives 0, not a negative width.
    const int room = std::max(0, m_header->width() - others);
    const QString& text = m_summary->text();
    // Rounded up, since a width of 90 for a text of 90.2 would already make it shrink.
    const int wanted = int(std::ceil(FittedText::advance(m_summary->font(), text)));
    // A width of 0 would ask for the text's own.
    m_summary->setReading(text, std::max(std::min(wanted, room), text.isEmpty() ? 0 : 1));
}

QString MonitorSection::summary() const { return m_summary->text(); }

// Asks whether the graph was hidden by setSparkline(), so the answer holds even while the section
// is off screen.
bool MonitorSection::hasSparkline() const { return !m_spark->isHidden(); }

void MonitorSection::setSparkline(const QList<double>& samples, double maximum) {
    m_spark->setVisible(!samples.isEmpty());
    if (m_spark->maxValue() != maximum) m_spark->setMaxValue(maximum);
    if (m_spark->history() != samples) m_spark->setHistory(samples);
}

// Readings may wait while the section is out of view, but accent, language and expansion changes
// call refresh() directly. The two calls at the end reach the subclass's overrides, which is why
// this cannot run in the base constructor, where they are still pure virtual.
void MonitorSection::follow(std::initializer_list<const QObject*> sources) {
    auto* changes = new PublishedChanges(this, [this] { refreshIfOnScreen(); });
    for (const QObject* source : sources) changes->observe(source);
    // The accent and the colour limits are read while refreshing: show a change at once.
    connect(&UICustomizationStore::shared(), &UICustomizationStore::changed, this, [this] { refresh(); });
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this, [this] {
        applyTexts();
        refresh();
    });
    connect(this, &MonitorSection::expandedChanged, this, [this] { refresh(); });
    applyTexts();
    refresh();
}

bool MonitorSection::isInView() const {
    // Clipped by every widget above, up to the window (the scroll area's
    // viewport among them). Not visibleRegion(): it takes the opaque rows away.
    if (!isVisible()) return false;
    QRect area = rect();
    // Stops at the window, so the window's own position on the screen never enters the sum.
    for (const QWidget* widget = this; !widget->isWindow() && widget->parentWidget(); widget = widget->parentWidget()) {
        // Moves the area into the parent's coordinates and clips it there. A section at y 100, 80
        // high, in a column scrolled to y -300 lands at -200 in the viewport, entirely above it,
        // so the area is empty.
        area = area.translated(widget->pos()) & widget->parentWidget()->rect();
        if (area.isEmpty()) return false;
    }
    return true;
}

// No reading is stored while waiting. refresh() reads the current values, so one call makes up for
// any number of missed changes.
void MonitorSection::refreshIfOnScreen() {
    m_stale = !isInView();
    if (!m_stale) refresh();
}

void MonitorSection::catchUp() {
    if (m_stale) refreshIfOnScreen();
}

// m_expanded is not touched here; it changes in applyExpansion() once the setting reports the
// write, so taps and outside writes take the same path.
void MonitorSection::toggle() {
    if (SectionExpansionStore::isSoloMode()) {
        SectionExpansionStore::toggle(storageKey(), true);
    } else {
        m_expansion.set(!m_expanded);
    }
}

// Rereads the store and ignores a write that leaves the state as it was, so the announcement and
// the signal go out only for a real change. m_expanded is set before the signal because refresh(),
// run by it, may ask isExpanded().
void MonitorSection::applyExpansion() {
    const bool expanded = SectionExpansionStore::isExpanded(storageKey());
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    m_fold->setOpen(expanded);
    AccessibleDescription::announceExpansion(m_header);
    Q_EMIT expandedChanged(expanded);
}

// Uses the header, body and divider layouts, so the constructor calls it last. The body has no top
// margin because the header's lower 8 already separates them.
void MonitorSection::applyInsets() {
    const int pad = int(UIMetrics::of(this).hPad);
    m_header->layout()->setContentsMargins(pad, 8, pad, 8);
    m_content->setContentsMargins(pad, 0, pad, 10);
    m_divider->layout()->setContentsMargins(pad, 0, pad, 0);
}

bool MonitorSection::event(QEvent* event) {
    // Polish arrives before the first show, when a section built without a parent has been placed,
    // so the metrics are read again there.
    if (ViewTheme::isMetricsChange(event) || event->type() == QEvent::Polish) applyInsets();
    return QWidget::event(event);
}

bool MonitorSection::eventFilter(QObject* watched, QEvent* event) {
    // The header's width, or what else it holds (title, sparkline, fonts), changed.
    if (watched == m_header && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        fitSummary();
    }
    // The base version returns false, so the header still handles the event itself; returning true
    // would swallow its resize and layout handling.
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantle
