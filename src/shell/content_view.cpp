/*
 * Builds the root view that the popover and the main window share and keeps its state: the current
 * tab, the open detail popup, the tips sheet and the dimming. Sidebar clicks and requests for the
 * main window both end in setTab, which updates the sidebar and has buildTabContent replace the
 * tab's view. Popups and tips are overlays on m_mainArea or m_frame, so those must exist first.
 * Replaced views and closed overlays are hidden at once but deleted later, as the call may come
 * from inside them.
 */
#include "shell/content_view.h"

#include "advisor/system_advisor_model.h"
#include "advisor_ui/system_advisor_view.h"
#include "battery/low_battery_automation.h"
#include "chat/ai_chat_model.h"
#include "chat/fq_ai_auth_store.h"
#include "chat_ui/ai_chat_view.h"
#include "chat_ui/chat_tab_view.h"
#include "cleaner_ui/app_cleaner_view.h"
#include "foundation/vantle_platform.h"
#include "lab_ui/lab_tab_view.h"
#include "monitor_ui/stat_detail_popup.h"
#include "platform/notification_center.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "settings_ui/settings_view.h"
#include "shell/app_tab_sidebar.h"
#include "shell/first_launch_tips.h"
#include "shell/first_launch_tips_sheet.h"
#include "ui_kit/animation_frame_clock.h"
#include "ui_kit/metrics_reader.h"
#include "ui_kit/minimal_divider.h"
#include "ui_kit/sheet_overlay.h"
#include "ui_kit/symbol_image.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/vantle_motion.h"
#include "ui_kit/view_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QAbstractAnimation>
#include <QVBoxLayout>

namespace vantle {
namespace {

// A radius of 0 means square corners and, in HostFrame, no mask; only a popover on a system before
// macOS 26 gets the 16.
double cornerRadius(ContentLayout layout) {
    if (layout == ContentLayout::window || VantlePlatform::isMacOS26OrLater()) return 0;
    return ContentView::kPopoverCornerRadius;
}

// The framed content: the appearance's window colour, rounded in the popover.
// Children are clipped to the same shape.
class HostFrame : public QWidget {
public:
    HostFrame(ContentLayout layout, QWidget* parent) : QWidget(parent), m_radius(cornerRadius(layout)) {
        ViewTheme::repaintOnThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        // The colour is read at each paint, so an appearance change needs a repaint and nothing
        // more.
        p.fillPath(shape, ThemePalette::background(DisplayPreferencesStore::shared().appearanceMode()));
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // A mask cuts off the children too, which the rounded fill alone would not. It follows the
        // size, so it is rebuilt at each resize; square frames go without.
        if (m_radius <= 0) return;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

private:
    double m_radius;
};

// The popover's footer: "Open main window", always on the Monitor tab.
class FooterButton : public QAbstractButton {
public:
    explicit FooterButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::clicked, this, [] { postOpenMainWindow(rawValue(AppTab::monitor)); });
        // The painted title is looked up at each paint, but the accessible name is a stored copy
        // and has to be set again.
        connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this, [this] {
            setAccessibleName(title());
            update();
        });
        setAccessibleName(title());
        ViewTheme::repaintOnThemeChanges(this);
    }

    static QString title() { return DisplayPreferencesStore::localized(QStringLiteral("openMainWindow")); }

    // The 20 is the 10 of padding above and below that paintEvent takes off: a text height of 14.2
    // gives 15 + 20 = 35.
    QSize sizeHint() const override { return {200, int(std::ceil(QFontMetricsF(textFont()).height())) + 20}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), ViewTheme::withOpacity(
                               ThemePalette::surface(DisplayPreferencesStore::shared().appearanceMode()), 0.6));
        const QColor accent = UICustomizationStore::shared().accentColor();
        const QColor foreground = isDown() ? ViewTheme::withOpacity(accent, 0.7) : accent;
        const QRectF content = QRectF(rect()).adjusted(12, 10, -12, -10);
        const double centreY = content.center().y();
        SymbolImage::paint(p, QStringLiteral("macwindow"), QRectF(content.left(), centreY - 7, 14, 14), foreground, 1);
        const QFont font = textFont();
        p.setFont(font);
        p.setPen(foreground);
        const double textLeft = content.left() + 14 + 8;
        // What is left between the two symbols, with gaps of 8. In a button 200 wide the content
        // runs from 12 to 188, the text starts at 34 and has 188 - 18 - 34 = 136 before it is
        // elided.
        const QRectF textArea(textLeft, content.top(), content.right() - 10 - 8 - textLeft, content.height());
        p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(title(), Qt::ElideRight, textArea.width()));
        SymbolImage::paint(p, QStringLiteral("chevron.right"), QRectF(content.right() - 10, centreY - 5, 10, 10),
                           ViewTheme::secondaryText(this), 1);
    }

private:
    // The root view's own metrics, which no host sets: the defaults.
    static QFont textFont() { return UIMetrics::environmentDefault().font(FontRole::caption, QFont::Medium); }
};

}  // namespace

ContentView::ContentView(const QList<AppTab>& tabs, ContentLayout layout, QWidget* parent)
    : ContentView(tabs, layout, MonitorTabMonitors::shared(), parent) {}

// m_showTips may be true from here on, but the sheet itself is built only in showEvent.
ContentView::ContentView(const QList<AppTab>& tabs, ContentLayout layout, const MonitorTabMonitors& monitors,
                         QWidget* parent)
    : QWidget(parent), m_tabs(tabs), m_layout(layout), m_monitors(monitors), m_showTips(!FirstLaunchTips::wereSeen()) {
    // The views below animate many small things at once: pace them all.
    AnimationFrameClock::install();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_reader = new MetricsReader(layout, this);
    outer->addWidget(m_reader);

    m_frame = new HostFrame(layout, nullptr);
    m_reader->setContent(m_frame);
    auto* stack = new QVBoxLayout(m_frame);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_mainArea = new QWidget(m_frame);
    auto* body = new QHBoxLayout(m_mainArea);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // A single tab needs no bar; m_sidebar then stays null, which setTab allows for.
    if (tabs.size() >= 2) {
        SystemAdvisorModel& advisor = SystemAdvisorModel::shared();
        m_sidebar = new AppTabSidebar(tabs, m_tab, !advisor.activeWarnings().isEmpty(),
                                      layout == ContentLayout::popover, m_mainArea);
        // The sidebar is the connection's context, so the shared advisor stops calling the lambda
        // once the sidebar is gone.
        connect(&advisor, &SystemAdvisorModel::activeWarningsChanged, m_sidebar, [sidebar = m_sidebar, &advisor] {
            sidebar->setAdvisorHasWarnings(!advisor.activeWarnings().isEmpty());
        });
        // No loop arises: setTab hands the tab back to the sidebar, whose own setTab emits
        // nothing.
        connect(m_sidebar, &AppTabSidebar::tabSelected, this, &ContentView::setTab);
        body->addWidget(m_sidebar);
        auto* divider = new MinimalDivider(m_mainArea);
        // Lifting the height limits and fixing the width at 1 makes the divider a vertical line as
        // tall as the body.
        divider->setMinimumHeight(0);
        divider->setMaximumHeight(QWIDGETSIZE_MAX);
        divider->setFixedWidth(1);
        divider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        body->addWidget(divider);
    }
    m_tabHolder = new QWidget(m_mainArea);
    auto* holderBox = new QVBoxLayout(m_tabHolder);
    holderBox->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_tabHolder, 1);
    stack->addWidget(m_mainArea, 1);

    // The footer lies below m_mainArea, not in it, so the popover's detail popup leaves it
    // uncovered while the tips, laid over m_frame, cover it.
    if (layout == ContentLayout::popover) {
        m_footerButton = new FooterButton(m_frame);
        stack->addWidget(m_footerButton);
    }

    connect(&LowBatteryAutomation::shared(), &LowBatteryAutomation::isLowPowerDimChanged, this,
            [this] { applyDimming(true); });
    // Without animation, so a view built while the dimming is on starts out dimmed instead of
    // fading.
    applyDimming(false);

    platform::NotificationCenter::shared().addObserver(
        kOpenMainWindow, this, [this](const platform::Notification& note) { openMainWindowRequested(note.userInfo); });

    // Comes after m_tabHolder has its layout, which the tab's view is added to. The first tab is
    // built without tabChanged.
    buildTabContent();
}

void ContentView::setTab(AppTab tab) {
    // The same tab is built again only if its view no longer exists.
    if (tab == m_tab && m_tabContent) return;
    m_tab = tab;
    // Must precede buildTabContent, which passes the section to the Settings view. For the
    // Settings tab the value is kept, as openMainWindowRequested may just have set it.
    if (tab != AppTab::settings) m_pendingSettingsSection.reset();
    if (m_sidebar) m_sidebar->setTab(tab);
    buildTabContent();
    Q_EMIT tabChanged();
}

void ContentView::buildTabContent() {
    // Only the selected tab's view exists: leaving a tab discards its view and
    // state. Later, since the request may come from a button inside it.
    if (m_tabContent) {
        // Hidden first, so the old view takes no room in the layout beside the new one until it is
        // deleted.
        m_tabContent->hide();
        m_tabContent->deleteLater();
    }
    switch (m_tab) {
    case AppTab::monitor: {
        // The open detail is kept here and not in the Monitor view, which only reads and sets it
        // through this binding; it therefore outlasts a rebuild of the tab.
        StatDetailBinding binding{[this] { return m_statDetail; },
                                  [this](std::optional<StatDetailKind> kind) { setStatDetail(kind); }};
        m_tabContent = new MonitorTabContent(m_layout, std::move(binding), m_monitors, m_tabHolder);
        break;
    }
    case AppTab::advisor:
        m_tabContent = new SystemAdvisorView(SystemAdvisorModel::shared(), m_monitors.cpu, false, m_tabHolder);
        break;
    case AppTab::settings: m_tabContent = new SettingsView(m_pendingSettingsSection, m_tabHolder); break;
    case AppTab::chat:
        // The popover has room for the chat alone; its API page opens the window.
        if (m_layout == ContentLayout::popover) {
            m_tabContent = new AIChatView(AIChatModel::shared(), FQAIAuthStore::shared(), true, {}, m_tabHolder);
        } else {
            m_tabContent = new ChatTabView(m_tabHolder);
        }
        break;
    case AppTab::cleaner: m_tabContent = new AppCleanerView(m_tabHolder); break;
    case AppTab::lab: m_tabContent = new LabTabView(m_tabHolder); break;
    }
    m_tabHolder->layout()->addWidget(m_tabContent);
    m_tabContent->show();
}

void ContentView::setStatDetail(std::optional<StatDetailKind> kind) {
    if (kind == m_statDetail) return;
    // Stored before the overlay is touched, so a second close for the same popup finds nothing
    // changed and returns above.
    m_statDetail = kind;
    // Later: the request may come from the popup's own Close.
    if (m_detailOverlay) {
        m_detailOverlay->hide();
        m_detailOverlay->deleteLater();
        // Cleared by hand because the QPointer would keep the old overlay until its deferred
        // deletion. Going from one kind to another thus drops one overlay and builds the next,
        // with a single signal.
        m_detailOverlay = nullptr;
    }
    if (kind) {
        const auto close = [this] { setStatDetail(std::nullopt); };
        auto* popup = new StatDetailPopup(*kind, m_monitors.cpu, m_monitors.battery, close);
        SheetOverlay::Style style;
        QWidget* covered;
        if (m_layout == ContentLayout::popover) {
            // In place, over the main area: a tap beside the popup closes it.
            style = {QColor(0, 0, 0, 89), true, true, 400, 12};
            covered = m_mainArea;
        } else {
            // A sheet over the whole window, closed by its own control or Escape.
            style = {QColor(0, 0, 0, 64), false, true, 400, 24};
            covered = m_frame;
        }
        m_detailOverlay = new SheetOverlay(popup, style, covered);
        connect(m_detailOverlay, &SheetOverlay::dismissRequested, this, close);
        // In the window both overlays cover m_frame, and the newer one would otherwise lie above
        // the tips.
        if (m_tipsOverlay) m_tipsOverlay->raise();
    }
    Q_EMIT statDetailChanged();
}

void ContentView::setShowFirstLaunchTips(bool show) {
    // The flag alone is not enough: on a first launch m_showTips is true before any sheet exists,
    // and showEvent's call with true must still get through to build it.
    if (show == m_showTips && bool(m_tipsOverlay) == show) return;
    const bool wasShown = m_showTips;
    m_showTips = show;
    if (show) {
        if (!m_tipsOverlay) {
            auto* sheet = new FirstLaunchTipsSheet;
            connect(sheet, &FirstLaunchTipsSheet::dismissed, this, [this] { setShowFirstLaunchTips(false); });
            m_tipsOverlay = new SheetOverlay(
                sheet, {QColor(0, 0, 0, 89), false, false, FirstLaunchTipsSheet::kMaximumWidth, 16}, m_frame);
        }
        return;
    }
    if (m_tipsOverlay) {
        m_tipsOverlay->hide();
        m_tipsOverlay->deleteLater();
        m_tipsOverlay = nullptr;
    }
    // Only a change from on to off records the tips as seen.
    if (wasShown) FirstLaunchTips::markSeen();
}

void ContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The stored flag is read at every show, so a view built before another host recorded the tips
    // as seen puts up no sheet.
    if (!FirstLaunchTips::wereSeen()) setShowFirstLaunchTips(true);
}

void ContentView::applyDimming(bool animated) {
    m_targetOpacity = contentOpacity(LowBatteryAutomation::shared().isLowPowerDim());
    // The effect is there only while the content is dimmed or on its way:
    // Qt draws everything under an effect (even one switched off) through
    // the whole window, which would make every small repaint cost a full one.
    if (!m_opacity && m_targetOpacity < 1) {
        m_opacity = new QGraphicsOpacityEffect(m_frame);
        // The effect's own default is 0.7, so without this the content would jump before the fade
        // starts.
        m_opacity->setOpacity(1);
        m_frame->setGraphicsEffect(m_opacity);
    }
    // Full opacity is wanted and no effect is in place: nothing to do.
    if (!m_opacity) return;
    // Removes the effect once the content is fully opaque again. A fade that ends at 0.72 keeps
    // it.
    const auto settle = [this] {
        if (m_opacity && m_opacity->opacity() >= 1) m_frame->setGraphicsEffect(nullptr);  // deletes it
    };
    // Starts from the present opacity, so a change halfway, say at 0.85, turns back from there.
    // The callback holds a QPointer, as the effect may be deleted before the last step.
    QAbstractAnimation* animation = animated ? VantleMotion::animate(m_opacity, m_opacity->opacity(), m_targetOpacity,
                                                                     VantleMotion::smooth(),
                                                                     [effect = m_opacity](double v) {
                                                                         if (effect) effect->setOpacity(v);
                                                                     })
                                             : nullptr;
    if (animation) {
        connect(animation, &QAbstractAnimation::finished, this, settle);
    } else {
        // With no animation there is no finished signal either, so the end value and the clean-up
        // are applied here.
        m_opacity->setOpacity(m_targetOpacity);
        settle();
    }
}

void ContentView::openMainWindowRequested(const QVariantMap& userInfo) {
    if (m_layout == ContentLayout::popover) return;
    const QVariant requested = userInfo.value(kOpenMainWindowTabKey);
    // A missing key gives an invalid QVariant and fails this test; an unknown tab name fails the
    // next. Either way the windows below still come forward.
    if (requested.typeId() == QMetaType::QString) {
        if (const auto tab = appTabFromRawValue(requested.toString())) {
            const QVariant section = userInfo.value(kOpenMainWindowSettingsSectionKey);
            // Set before setTab, which builds the Settings view from it. With Settings already
            // shown no view is built, so nothing is stored.
            if (*tab == AppTab::settings && m_tab != AppTab::settings && section.typeId() == QMetaType::QString) {
                m_pendingSettingsSection = section.toString();
            }
            // Taken before setTab changes m_tab. A Chat tab already open is false here and is not
            // handed the request again.
            const bool building = *tab != m_tab;
            setTab(*tab);
            // A Chat tab built by this request began listening too late to hear
            // the page it names.
            if (auto* chat = qobject_cast<ChatTabView*>(m_tabContent); chat && building) {
                chat->handleOpenMainWindow(userInfo);
            }
        }
    }
    // Whether or not a tab was named, the program's windows come forward.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The exact type leaves out dialogs, popups and tool windows; hidden windows stay hidden.
        if (top->isVisible() && top->windowType() == Qt::Window) {
            top->raise();
            top->activateWindow();
        }
    }
}

}  // namespace vantle
