/*
 * Builds the popup's frame once, then refills it from the two monitors. refresh() takes one set of
 * readings, feeds the graph if there is one and turns the readings into rows for m_kind, adding or
 * dropping row widgets to match. It runs at the end of construction, on changes from the monitors
 * or the customization store, and after applyMetrics() on a metrics change. Outside refresh(),
 * m_rows and m_rowWidgets have the same length and order, so one index serves both.
 */
#include "monitor_ui/stat_detail_popup.h"

#include "battery/battery_monitor.h"
#include "monitor_ui/power_graph_view.h"
#include "sampling/cpu_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/minimal_divider.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace vantle {
namespace {

QLabel* plainLabel(QWidget* parent, bool secondary) {
    auto* label = new QLabel(parent);
    // Values carry outside text (processor and volume names).
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace

StatDetailPopup::StatDetailPopup(StatDetailKind kind, CPUMonitor& monitor, BatteryMonitor& battery,
                                 std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_monitor(monitor), m_battery(battery), m_onClose(std::move(onClose)) {
    setMinimumSize(260, 300);
    setMaximumSize(420, 520);
    setAttribute(Qt::WA_NoMousePropagation);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(kSpacing);
    m_title = plainLabel(this, false);
    m_title->setText(title(kind));
    m_close = new PlainTextButton(
        QStringLiteral("Close"), FontRole::body, [this] { close(); }, this);
    header->addWidget(m_title, 1);
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    stack->addLayout(header);
    stack->addWidget(new MinimalDivider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    ViewTheme::useSlimScrollBars(scroll);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    // The label column is cut from the content's width, which also changes when the vertical
    // scroll bar comes or goes; the filter catches each resize.
    content->installEventFilter(this);
    m_content = content;
    m_rowsLayout = new QVBoxLayout(content);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(kRowSpacing);
    // Other kinds have no graph and no caption, so refresh() and applyMetrics() test both pointers
    // before use.
    if (kind == StatDetailKind::cpuPower) {
        auto* graphStack = new QVBoxLayout;
        graphStack->setSpacing(kGraphSpacing);
        m_graphCaption = plainLabel(content, true);
        m_graphCaption->setText(QStringLiteral("CPU power (last ~60s)"));
        // The empty history, the invalid colour and the 8 last only until refresh() below sets all
        // three.
        m_graph = new PowerGraphView({}, QColor(), 8, content);
        graphStack->addWidget(m_graphCaption);
        graphStack->addWidget(m_graph);
        m_rowsLayout->addLayout(graphStack);
        m_rowsLayout->addWidget(new MinimalDivider(content));
    }
    // Has to stay the last item: rows go in just before it, and it pushes them to the top.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(content);
    stack->addWidget(scroll, 1);

    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&monitor);
    changes->observe(&battery);
    connect(&UICustomizationStore::shared(), &UICustomizationStore::changed, this, [this] { refresh(); });
    ViewTheme::repaintOnThemeChanges(this);
    applyMetrics();
    refresh();
}

// findChildren() lists children in the order they were made, so 0 is the label and 1 the value as
// long as refresh() makes them in that order. An index out of range gives null.
QLabel* StatDetailPopup::rowLabel(int index) const {
    return m_rowWidgets.value(index) ? m_rowWidgets[index]->findChildren<QLabel*>().value(0) : nullptr;
}

QLabel* StatDetailPopup::rowValue(int index) const {
    return m_rowWidgets.value(index) ? m_rowWidgets[index]->findChildren<QLabel*>().value(1) : nullptr;
}

void StatDetailPopup::refresh() {
    const Readings readings = readingsOf(m_monitor, m_battery);
    if (m_graph) {
        m_graph->setHistory(readings.powerHistory);
        // The colour follows the current total CPU usage, not the watts plotted.
        m_graph->setColor(UICustomizationStore::cpuColor(readings.cpu.totalUsage));
        m_graph->setMaxWatts(powerGraphMaximum(readings.cpu.cpuName, readings.powerHistory));
    }
    m_rows = rows(m_kind, readings);
    // Rows are kept and re-labelled; only a change of their number adds or drops some.
    while (m_rowWidgets.size() > m_rows.size()) delete m_rowWidgets.takeLast();
    // New rows get their font here, since applyMetrics() reaches only rows that already exist.
    const QFont font = UIMetrics::of(this).font(FontRole::label);
    while (m_rowWidgets.size() < m_rows.size()) {
        auto* row = new QWidget(m_content);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kSpacing);
        // The secondary label comes first, as rowLabel() and rowValue() expect. It has no stretch
        // because sizeLabelColumn() fixes its width; the value takes the rest.
        for (bool secondary : {true, false}) {
            QLabel* label = plainLabel(row, secondary);
            label->setWordWrap(true);
            label->setFont(font);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            line->addWidget(label, secondary ? 0 : 1, Qt::AlignTop);
        }
        // count() - 1 is the place of the closing stretch. With the graph, a divider and the
        // stretch, count() is 3: the first row goes in at 2 and the next at 3.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        m_rowWidgets.append(row);
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        rowLabel(i)->setText(m_rows[i].label);
        rowValue(i)->setText(m_rows[i].value);
    }
    // Rows just added have no fixed label width yet, and adding them need not resize the content,
    // so the event filter alone would not cover them.
    sizeLabelColumn();
}

// Half of what the gap leaves, held between the two limits; a width too small for that still gives
// the minimum, so the label never vanishes.
int StatDetailPopup::labelColumnWidth(int rowWidth) {
    return std::clamp((rowWidth - kSpacing) / 2, kLabelMinimumWidth, kLabelMaximumWidth);
}

void StatDetailPopup::sizeLabelColumn() {
    const int width = labelColumnWidth(m_content->width());
    for (int i = 0; i < m_rowWidgets.size(); ++i) rowLabel(i)->setFixedWidth(width);
}

bool StatDetailPopup::eventFilter(QObject* watched, QEvent* event) {
    // Only listens: the event goes on to the base class either way.
    if (watched == m_content && event->type() == QEvent::Resize) sizeLabelColumn();
    return QWidget::eventFilter(watched, event);
}

void StatDetailPopup::applyMetrics() {
    const UIMetrics metrics = UIMetrics::of(this);
    m_title->setFont(metrics.font(FontRole::headline, QFont::DemiBold));
    if (m_graphCaption) m_graphCaption->setFont(metrics.font(FontRole::caption));
    if (m_graph) m_graph->setFixedHeight(int(metrics.graphHeight));
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        rowLabel(i)->setFont(metrics.font(FontRole::label));
        rowValue(i)->setFont(metrics.font(FontRole::label));
    }
}

// With a handler set, closing is entirely its job and no window is closed here. Without one, the
// window around the popup closes, which is the popup itself if it is a top-level widget.
void StatDetailPopup::close() {
    if (m_onClose) {
        m_onClose();
    } else if (QWidget* sheet = window()) {
        sheet->close();
    }
}

bool StatDetailPopup::event(QEvent* event) {
    const bool metricsChanged = ViewTheme::isMetricsChange(event);
    // The base class handles the event first; fonts and rows are renewed after it.
    const bool handled = QWidget::event(event);
    if (metricsChanged) {
        applyMetrics();
        refresh();
    }
    return handled;
}

void StatDetailPopup::mousePressEvent(QMouseEvent* event) {
    // Presses on empty parts stop here instead of reaching what lies behind.
    event->accept();
}

void StatDetailPopup::paintEvent(QPaintEvent*) {
    // The scroll area's viewport and its content do not fill their own backgrounds, so this one
    // fill shows behind the rows too.
    QPainter(this).fillRect(rect(), ThemePalette::background(DisplayPreferencesStore::shared().appearanceMode()));
}

}  // namespace vantle
