/*
 * Builds the advisor's panel, with a header, a scrolling transcript and a composer, and keeps it
 * in step with the model. Typing, Send and Clear only call the model; its signals come back to
 * syncMessages, syncHeader and syncInput, which read the model's state and adjust the widgets. The
 * low-power badge follows the CPU monitor instead. Showing the view calls onAppear, which greets
 * if needed and starts monitoring. The model and the monitor are not owned here and must outlive
 * the view.
 */
#include "advisor_ui/system_advisor_view.h"

#include "advisor/system_advisor_model.h"
#include "advisor_ui/advisor_message_bubble.h"
#include "foundation/build_channel.h"
#include "foundation/open_main_window_request.h"
#include "foundation/snapshot_part.h"
#include "platform/notification_center.h"
#include "sampling/cpu_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/low_power_mode_badge.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/role_label.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vantle {

namespace {

AppAppearanceMode appearanceMode() { return DisplayPreferencesStore::shared().appearanceMode(); }

// The orange mark beside the title while a warning holds.
class WarningDot : public QWidget {
public:
    static constexpr int kDiameter = 7;
    explicit WarningDot(QWidget* parent) : QWidget(parent) { setFixedSize(kDiameter, kDiameter); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemePalette::orange());
        painter.drawEllipse(QRectF(rect()));
    }
};

// The composer's field: a rounded plate on the surface colour with a faint
// outline around a frameless line edit.
class InputPlate : public QWidget {
public:
    static constexpr double kCornerRadius = 8;
    // The colours are read inside paintEvent, so a repaint is all a theme change needs.
    explicit InputPlate(QWidget* parent) : QWidget(parent) { ViewTheme::repaintOnThemeChanges(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Half a pixel in on each side keeps the 1-pixel outline inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
        painter.fillPath(shape, ThemePalette::surface(appearanceMode()));
        painter.setPen(QPen(ViewTheme::withOpacity(ThemePalette::stroke(appearanceMode()), 0.5), 1));
        painter.drawPath(shape);
    }
};

FontRole titleRole(const QWidget* widget) { return UIMetrics::of(widget).compact ? FontRole::label : FontRole::body; }

}  // namespace

SystemAdvisorView::Insets SystemAdvisorView::insetsFor(bool compact) {
    return compact ? Insets{10, 6, 10, 8} : Insets{14, 8, 14, 12};
}

// Trims as the model's send() does, so the button is off for just the texts send() would ignore,
// such as a few blanks.
bool SystemAdvisorView::canSend(const QString& inputText) { return !inputText.trimmed().isEmpty(); }

// Names a tab and a section in a posted request, so the view needs no reference to the main
// window.
void SystemAdvisorView::postAlertSettingsRequest() {
    platform::NotificationCenter::shared().post(kOpenMainWindow, nullptr,
                                                {{kOpenMainWindowTabKey, QStringLiteral("Settings")},
                                                 {kOpenMainWindowSettingsSectionKey, QStringLiteral("alerts")}});
}

SystemAdvisorView::SystemAdvisorView(bool compact, QWidget* parent)
    : SystemAdvisorView(SystemAdvisorModel::shared(), CPUMonitor::shared(), compact, parent) {}

// The header and the composer are built before the sync calls at the end, because those use the
// badge, the dot, the input field and the Send button without null tests.
SystemAdvisorView::SystemAdvisorView(SystemAdvisorModel& model, const CPUMonitor& cpu, bool compact, QWidget* parent)
    : QWidget(parent), m_model(model), m_cpu(cpu), m_compact(compact) {
    ViewTheme::repaintOnThemeChanges(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page takes the viewport's width, which makes long messages wrap; there is no horizontal
    // bar to reach anything wider.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    ViewTheme::useSlimScrollBars(m_scroll);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(page);
    const int inset = insetsFor(compact).transcript;
    m_rows->setContentsMargins(inset, inset, inset, inset);
    m_rows->setSpacing(10);
    // The stretch keeps a short transcript at the top. It must stay the layout's last item:
    // syncMessages counts on that when it collects rows and when it inserts them.
    m_rows->addStretch(1);
    m_scroll->setWidget(page);
    column->addWidget(m_scroll, 1);
    column->addWidget(buildComposer());

    connect(&m_model, &SystemAdvisorModel::messagesChanged, this, &SystemAdvisorView::syncMessages);
    connect(&m_model, &SystemAdvisorModel::activeWarningsChanged, this, &SystemAdvisorView::syncHeader);
    connect(&m_model, &SystemAdvisorModel::inputTextChanged, this, &SystemAdvisorView::syncInput);
    SnapshotPart::follow(
        m_cpu, this, [](const CPUSnapshot& s) { return s.isLowPowerModeEnabled; }, [this] { syncHeader(); });
    // New content extends the range: follow it to the newest line.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Stays connected for the view's life, so a bubble that grows taller on re-wrapping also keeps
    // the newest line in sight while following is on.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_followNewest) bar->setValue(maximum);
    });
    // Qt emits actionTriggered for the user's scrolling, not for setValue, so the jumps made here
    // do not switch following off. Scrolling back to the end does not switch it on again; the next
    // change to a non-empty transcript does.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_followNewest = false; });
    // The signals report later changes only, so the state the model already has is fetched once
    // here.
    syncMessages();
    syncHeader();
    syncInput();
}

QWidget* SystemAdvisorView::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    const Insets insets = insetsFor(m_compact);
    row->setContentsMargins(insets.headerHorizontal, insets.headerVertical, insets.headerHorizontal,
                            insets.headerVertical);
    row->setSpacing(8);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    m_title = new RoleLabel(kTitle, titleRole(this), QFont::DemiBold, RoleLabel::Tone::primary, header);
    titleRow->addWidget(m_title);
    // The starting state does not matter: syncHeader sets the badge's visibility at the end of
    // construction.
    m_badge = new LowPowerModeBadge(false, header);
    titleRow->addWidget(m_badge);
    m_warningDot = new WarningDot(header);
    titleRow->addWidget(m_warningDot);
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    auto* subtitle = new RoleLabel(kSubtitle, FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, header);
    subtitle->setElided(true);
    titles->addWidget(subtitle);
    // The titles take the spare width, which pushes the buttons to the right edge.
    row->addLayout(titles, 1);

    // Only the model is told. The rows and this button's own visibility change when
    // messagesChanged comes back.
    m_clear = new PlainTextButton(
        QStringLiteral("Clear"), FontRole::caption, [this] { m_model.clearHistory(); }, header);
    row->addWidget(m_clear);
    if (BuildChannel::isPrerelease()) {
        m_openLab = new PlainTextButton(
            DisplayPreferencesStore::localized(QStringLiteral("lab.open")), FontRole::caption,
            [] { postOpenMainWindow(QStringLiteral("Lab")); }, header);
        m_openLab->setTint([] { return ThemePalette::orange(); });
        row->addWidget(m_openLab);
    }
    if (!m_compact) {
        m_alertSettings = new PlainTextButton(QStringLiteral("Alert settings"), FontRole::caption,
                                              &postAlertSettingsRequest, header);
        // Passed as a function, not a colour, so the accent is not fixed at the moment the button
        // is built.
        m_alertSettings->setTint([] { return UICustomizationStore::shared().accentColor(); });
        row->addWidget(m_alertSettings);
    }
    return header;
}

QWidget* SystemAdvisorView::buildComposer() {
    auto* composer = new QWidget(this);
    auto* row = new QHBoxLayout(composer);
    const int inset = insetsFor(m_compact).composer;
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(8);

    auto* plate = new InputPlate(composer);
    auto* plateBox = new QHBoxLayout(plate);
    plateBox->setContentsMargins(8, 8, 8, 8);
    m_input = new QLineEdit(plate);
    m_input->setFrame(false);
    m_input->setPlaceholderText(kPlaceholder);
    // On macOS the native focus ring would be drawn around the bare field inside the plate.
    m_input->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The plate shows through; the text colours stay the palette's.
    QPalette clear = m_input->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_input->setPalette(clear);
    m_input->setFont(UIMetrics::of(this).font(FontRole::body));
    plateBox->addWidget(m_input);
    row->addWidget(plate, 1);

    // No check is needed here or for the Return key below, since send() ignores an empty question.
    // After a real one the model empties its text, and syncInput then clears the field and
    // disables the button.
    m_send = new MinimalButton(
        QStringLiteral("Send"), [this] { m_model.send(); }, QColor(), true, composer);
    row->addWidget(m_send);

    // textEdited fires for the user's edits but not for setText, so the text syncInput writes into
    // the field is not sent back to the model.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setInputText(text); });
    connect(m_input, &QLineEdit::returnPressed, this, [this] { m_model.send(); });
    return composer;
}

bool SystemAdvisorView::event(QEvent* event) {
    if (ViewTheme::isMetricsChange(event)) {
        // The null tests cover a metrics change that arrives before the header or the composer is
        // built.
        if (m_title) m_title->setRole(titleRole(this), QFont::DemiBold);
        if (m_input) m_input->setFont(UIMetrics::of(this).font(FontRole::body));
    }
    return QWidget::event(event);
}

QList<AdvisorMessageBubble*> SystemAdvisorView::bubbles() const {
    // The search has to be recursive, because each bubble sits inside a row widget and is not a
    // direct child of the page.
    return m_scroll->widget()->findChildren<AdvisorMessageBubble*>(Qt::FindChildrenRecursively);
}

void SystemAdvisorView::syncMessages() {
    const QList<ChatMessage>& messages = m_model.messages();
    QList<QWidget*> rows;
    // The last item is the stretch, which has no widget, so the loop stops one short.
    for (int i = 0; i < m_rows->count() - 1; ++i) rows.append(m_rows->itemAt(i)->widget());
    const auto idOf = [](const QWidget* row) { return row->findChild<AdvisorMessageBubble*>()->message().id; };
    // Rows shown already stay where the transcript only grew or lost its
    // oldest lines at the limit; every other row goes.
    const QUuid first = messages.isEmpty() ? QUuid() : messages.first().id;
    // With rows A B C D and a transcript of C D E, dropped is 2 and kept is 2: A and B go, C and D
    // stay, and E gets a new row. If the first message has no row, dropped reaches the row count
    // and the whole list is rebuilt. An empty transcript keeps nothing.
    qsizetype dropped = 0;
    while (dropped < rows.size() && idOf(rows[dropped]) != first) ++dropped;
    qsizetype kept = 0;
    // Only ids are compared. A message whose text changed under the same id would keep its old
    // bubble, so a changed line needs a new id.
    while (dropped + kept < rows.size() && kept < messages.size() && idOf(rows[dropped + kept]) == messages[kept].id) {
        ++kept;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Deleting a row widget also takes it out of the layout, so the count used for inserting
        // below is right again.
        if (i < dropped || i >= dropped + kept) delete rows[i];
    }
    const double spacer = UIMetrics::of(this).bubbleSpacer;
    for (qsizetype i = kept; i < messages.size(); ++i) {
        const ChatMessage& message = messages[i];
        auto* row = new QWidget;
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        auto* bubble = new AdvisorMessageBubble(message, row);
        const bool mine = message.role == QLatin1String("user");
        // A spacer in front pushes the user's bubble to the right; behind the bubble it holds the
        // others to the left. Its minimum width keeps a long message from filling the whole row.
        if (mine)
            box->addSpacerItem(new QSpacerItem(int(spacer), 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
        box->addWidget(bubble);
        if (!mine)
            box->addSpacerItem(new QSpacerItem(int(spacer), 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
        // Inserted just before the stretch, in transcript order. The layout gives the row its
        // parent, which then owns it.
        m_rows->insertWidget(m_rows->count() - 1, row);
    }
    // Clearing the history emits twice, once for the empty list and once for the greeting, so the
    // button is hidden and shown again within one click.
    if (m_clear) m_clear->setVisible(!messages.isEmpty());
    if (!messages.isEmpty()) scrollToNewest();
}

void SystemAdvisorView::scrollToNewest() {
    // The rows are laid out later: the range grows then, and is followed
    // until the user scrolls.
    m_followNewest = true;
    // Serves when the range does not change afterwards; a later growth is handled by the
    // rangeChanged connection.
    m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
}

void SystemAdvisorView::syncHeader() {
    // Read from the monitor itself, so the same function serves the monitor's updates and the
    // model's warnings signal.
    m_badge->setVisible(m_cpu.isLowPowerModeEnabled());
    m_warningDot->setVisible(!m_model.activeWarnings().isEmpty());
}

void SystemAdvisorView::syncInput() {
    // While the user types, the two texts already agree and the field is left alone. Setting it
    // anyway would move the cursor to the end and drop the undo history.
    if (m_input->text() != m_model.inputText()) m_input->setText(m_model.inputText());
    m_send->setDisabled(!canSend(m_model.inputText()));
}

void SystemAdvisorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs at each showing, not just the first. The model greets only when its transcript is empty
    // and no greeting was given, but restarts its timer and evaluates every time proactive alerts
    // are on.
    m_model.onAppear();
}

void SystemAdvisorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The appearance is looked up at each paint, so the background follows the theme without a
    // stored colour.
    painter.fillRect(rect(), ThemePalette::background(appearanceMode()));
}

}  // namespace vantle
