/*
 * Draws the vertical tab bar in two forms, symbols alone or symbols with titles, and keeps its
 * selection. The constructor sorts the tabs into groups and records a button for each in
 * m_buttons; the set then stays fixed. A click goes through setTab(), which tells every button
 * whether it is the chosen one, and then out as tabSelected. Each button moves its own selection
 * value between 0 and 1 and blends its colours by it. Language changes retitle the widgets in
 * place, and metrics changes make them measure themselves again.
 */
#include "shell/app_tab_sidebar.h"

#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/soft_press_style.h"
#include "ui_kit/symbol_image.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/vantle_motion.h"
#include "ui_kit/view_theme.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace vantle {
namespace {

constexpr double kSymbolFrame = 16;
constexpr double kLabelSpacing = 8;
constexpr double kDotDiameter = 6;
constexpr double kSidebarCornerRadius = 8;
constexpr double kVerticalInset = 8;

double horizontalInset(bool compact) { return compact ? 6 : 10; }

// Blends each channel, alpha included, in a straight line: 0.2 to 0.8 at 0.5 gives 0.5. The amount
// is clamped, so a motion value of 1.1 counts as 1 and the channels stay within the range QColor
// accepts.
QColor mix(const QColor& from, const QColor& to, double amount) {
    const double t = std::clamp(amount, 0.0, 1.0);
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// One tab: its symbol, its title unless compact, the warning dot.
class SidebarTabButton : public QAbstractButton {
    Q_OBJECT
public:
    // m_selection starts at its end value, so a button created as selected is drawn that way
    // without any motion.
    SidebarTabButton(AppTab tab, bool compact, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_tab(tab), m_compact(compact), m_selected(selected), m_selection(selected ? 1 : 0) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The compact bar paints no title, so the tooltip supplies it; the accessible name is set
        // in both forms.
        setToolTip(m_compact ? localizedTitle(m_tab) : QString());
        setAccessibleName(localizedTitle(m_tab));
        SoftPressStyle::apply(this);
        ViewTheme::repaintOnThemeChanges(this);
    }

    double selection() const { return m_selection; }
    void setSelection(double value) {
        m_selection = value;
        update();
    }

    // Switches m_selected at once, which sets the title's weight, while the colours follow through
    // m_selection. The running motion is stopped first, or two would write the same value. The new
    // one begins at the current value: turned back at 0.4, it goes from 0.4 to 0 without a jump.
    void setSelected(bool selected) {
        if (selected == m_selected) return;
        m_selected = selected;
        updateGeometry();
        if (m_motion) m_motion->stop();
        // Not on screen yet (a panel or window opened on a tab): there is no
        // motion to watch, and its first frame shows the tab it opened on.
        const QWindow* shown = window()->windowHandle();
        // windowHandle() is null until the native window exists, and isExposed() catches a window
        // that counts as visible but is not on screen yet.
        if (!isVisible() || !shown || !shown->isExposed()) {
            setSelection(selected ? 1.0 : 0.0);
            return;
        }
        m_motion = VantleMotion::animate(this, m_selection, selected ? 1.0 : 0.0, VantleMotion::spring(),
                                         [this](double v) { setSelection(v); });
        // The weight and the symbol change with m_selected right away, without waiting for the
        // motion's first step.
        update();
    }

    void setShowsDot(bool shows) {
        if (shows == m_showsDot) return;
        m_showsDot = shows;
        update();
    }

    // The painted title is looked up at each paint, so only the tooltip and the accessible name
    // hold an old text that must be replaced.
    void retitle() {
        setToolTip(m_compact ? localizedTitle(m_tab) : QString());
        setAccessibleName(localizedTitle(m_tab));
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        // The taller of symbol and text decides the height, with 8 above and below: a text height
        // of 14 gives 16 + 16 = 32, one of 20 gives 20 + 16 = 36.
        const double content = std::max(kSymbolFrame, double(QFontMetricsF(titleFont()).height()));
        const int width = AppTabSidebar::widthFor(m_compact, UIMetrics::of(this).textGrowth());
        return {width, int(std::ceil(content + 2 * kVerticalInset))};
    }
    // The bar sets the width, so none is demanded here; the height is kept so that rows are not
    // squeezed.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    bool event(QEvent* event) override {
        if (ViewTheme::isMetricsChange(event)) {
            updateGeometry();
            update();
        }
        return QAbstractButton::event(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tint = AppTabSidebar::selectionTint(m_tab);
        if (m_selection > 0.001) {
            QPainterPath background;
            background.addRoundedRect(QRectF(rect()), kSidebarCornerRadius, kSidebarCornerRadius);
            // The opacity grows with the motion: at half way an ordinary tab has 0.12 × 0.5 = 0.06
            // and Lab 0.07.
            p.fillPath(background,
                       ViewTheme::withOpacity(tint, AppTabSidebar::selectionBackgroundOpacity(m_tab) * m_selection));
        }
        const QColor foreground = mix(ViewTheme::secondaryText(this), tint, m_selection);
        const double centreY = height() / 2.0;
        double x = horizontalInset(m_compact);
        SymbolImage::paint(p, symbolName(m_tab), QRectF(x, centreY - kSymbolFrame / 2, kSymbolFrame, kSymbolFrame),
                           foreground, m_selected ? 0.6 : 0);
        // In the regular bar the title starts at 10 + 16 + 8 = 34.
        x += kSymbolFrame + kLabelSpacing;
        if (!m_compact) {
            const QFont font = titleFont();
            const QFontMetricsF metrics(font);
            // What is left for the title. In a bar 160 wide that is 160 - 10 - 34 = 116, or 102
            // with the dot, which reserves 6 + 8, so a long title is shortened and does not push
            // the dot out.
            const double available = width() - horizontalInset(false) - x -
                                     (m_showsDot ? kDotDiameter + kLabelSpacing : 0);
            const QString title = metrics.elidedText(localizedTitle(m_tab), Qt::ElideRight, std::max(0.0, available));
            p.setFont(font);
            p.setPen(foreground);
            p.drawText(QRectF(x, 0, available, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
            // Measures the shortened title, so the dot follows directly behind the words that were
            // drawn.
            x += metrics.horizontalAdvance(title) + kLabelSpacing;
        }
        if (m_showsDot) {
            p.setPen(Qt::NoPen);
            p.setBrush(ThemePalette::orange());
            p.drawEllipse(QRectF(x, centreY - kDotDiameter / 2, kDotDiameter, kDotDiameter));
        }
    }

private:
    // Shared by sizeHint() and paintEvent(), so the text is measured in the font it is drawn in.
    QFont titleFont() const {
        return UIMetrics::of(this).font(FontRole::label, m_selected ? QFont::DemiBold : QFont::Normal);
    }

    AppTab m_tab;
    bool m_compact;
    bool m_selected;
    bool m_showsDot = false;
    double m_selection;
    // Clears itself when the animation object is deleted, so setSelected() never stops one that is
    // gone.
    QPointer<QAbstractAnimation> m_motion;
};

// A hairline in the appearance's stroke colour, inside its margins.
class SidebarDivider : public QWidget {
public:
    SidebarDivider(int horizontal, int top, int bottom, QWidget* parent) : QWidget(parent) {
        setContentsMargins(horizontal, top, horizontal, bottom);
        // The margins take all of the height but one pixel, and contentsRect() is that line: 4 + 1
        // + 4 = 9 for the divider above Settings.
        setFixedHeight(top + 1 + bottom);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ViewTheme::repaintOnThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(contentsRect(), ViewTheme::withOpacity(ViewTheme::stroke(), 0.7));
    }
};

// Breaks `layout`'s text into lines of `width` (a word too long for one
// anywhere); the height of them all.
double layOut(QTextLayout& layout, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // QTextLayout makes lines only between beginLayout() and endLayout(). createLine() returns an
    // invalid line once the text is used up, which ends the loop; an empty text is no special case
    // here.
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width is what breaks the line, so it must come before height() is read. The
        // sum so far is the position of the next line.
        line.setLineWidth(std::max(0.0, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// "Experimental Features": an orange flask in the popover, the upper-case title in the window.
class LabSectionHeader : public QWidget {
public:
    static constexpr double kSideInset = 10;
    static constexpr double kTopInset = 2;

    LabSectionHeader(bool compact, QWidget* parent) : QWidget(parent), m_compact(compact) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        retitle();
    }

    void retitle() {
        setToolTip(m_compact ? AppTabSidebar::labSectionTitle() : QString());
        setAccessibleName(AppTabSidebar::labSectionTitle());
        // A title in another language may wrap onto more or fewer lines, so the height is asked
        // for again.
        updateGeometry();
        update();
    }

    // The bar's width follows the text's size, and so do the title's lines in it.
    QSize sizeHint() const override {
        if (m_compact) return {AppTabSidebar::kCompactWidth, kCompactHeight};
        QTextLayout lines(title(), font());
        const int width = AppTabSidebar::widthFor(false, UIMetrics::of(this).textGrowth());
        // Uses the same layOut() and the same side insets as paintEvent(), so the height fits the
        // lines drawn: a bar 160 wide leaves 140 for the text. Measuring at another width could
        // cut off the last line.
        return {width, int(std::ceil(kTopInset + layOut(lines, width - 2 * kSideInset)))};
    }

protected:
    bool event(QEvent* event) override {
        if (ViewTheme::isMetricsChange(event)) updateGeometry();
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (m_compact) {
            SymbolImage::paint(p, QStringLiteral("flask.fill"), QRectF(0, 0, width(), height()), ThemePalette::orange(),
                               1);
            return;
        }
        // A title wider than the bar wraps onto another line, at its full size.
        QTextLayout lines(title(), font());
        layOut(lines, width() - 2 * kSideInset);
        p.setPen(ThemePalette::orange());
        lines.draw(&p, QPointF(kSideInset, kTopInset));
    }

private:
    static constexpr int kCompactHeight = 12;

    static QString title() { return AppTabSidebar::labSectionTitle().toUpper(); }
    // Hides QWidget::font() inside this class, so measuring and painting both get the small bold
    // font with its letter spacing.
    QFont font() const {
        QFont font = UIMetrics::of(this).font(FontRole::micro, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        return font;
    }

    bool m_compact;
};

}  // namespace

// Keeps the given order within each group. A tab that is neither Lab nor Settings lands in the
// main group, as a newly added one would.
AppTabSidebar::Groups AppTabSidebar::groupsFor(const QList<AppTab>& tabs) {
    Groups groups;
    for (AppTab tab : tabs) {
        if (tab == AppTab::lab) {
            groups.lab.append(tab);
        } else if (tab == AppTab::settings) {
            groups.settings.append(tab);
        } else {
            groups.main.append(tab);
        }
    }
    return groups;
}

// Lab keeps its orange whatever accent is chosen; the other tabs follow the accent, read anew on
// each call.
QColor AppTabSidebar::selectionTint(AppTab tab) {
    return tab == AppTab::lab ? ThemePalette::orange() : UICustomizationStore::shared().accentColor();
}

double AppTabSidebar::selectionBackgroundOpacity(AppTab tab) { return tab == AppTab::lab ? 0.14 : 0.12; }

int AppTabSidebar::widthFor(bool compact, double growth) {
    // The popover's strip of symbols keeps its width: its symbols keep their size.
    if (compact) return kCompactWidth;
    // A growth below 1 counts as 1, so small text does not narrow the bar; 1.25 makes it a quarter
    // wider, rounded to whole pixels.
    return qRound(kRegularWidth * std::max(1.0, growth));
}

QString AppTabSidebar::labSectionTitle() {
    return DisplayPreferencesStore::localized(QStringLiteral("lab.sidebar.section"));
}

AppTabSidebar::AppTabSidebar(const QList<AppTab>& tabs, AppTab selected, bool advisorHasWarnings, bool compact,
                             QWidget* parent)
    : QWidget(parent), m_compact(compact), m_tab(selected), m_advisorHasWarnings(advisorHasWarnings) {
    setFixedWidth(widthFor(compact, UIMetrics::of(this).textGrowth()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 8, 0, 8);
    box->setSpacing(4);

    // The bar's order is main, Lab, Settings, whatever order the groups had in `tabs`. A group
    // without tabs gets no divider or header either.
    const Groups groups = groupsFor(tabs);
    for (AppTab tab : groups.main) addButton(box, tab);
    if (!groups.lab.isEmpty()) {
        // Holds divider and header together as one item, so the 6 pixels between them are
        // independent of the bar's own spacing of 4.
        auto* block = new QWidget(this);
        auto* blockBox = new QVBoxLayout(block);
        blockBox->setContentsMargins(0, 0, 0, 2);
        blockBox->setSpacing(6);
        blockBox->addWidget(new SidebarDivider(compact ? 6 : 10, 6, 0, block));
        m_labHeader = new LabSectionHeader(compact, block);
        blockBox->addWidget(m_labHeader);
        box->addWidget(block);
        for (AppTab tab : groups.lab) addButton(box, tab);
    }
    if (!groups.settings.isEmpty()) {
        m_settingsDivider = new SidebarDivider(compact ? 6 : 10, 4, 4, this);
        box->addWidget(m_settingsDivider);
        for (AppTab tab : groups.settings) addButton(box, tab);
    }
    // Takes up the spare height, so the buttons stay together at the top.
    box->addStretch(1);

    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this, [this] {
        // The casts here and in the setters hold because addButton() puts nothing but
        // SidebarTabButton into m_buttons.
        for (QAbstractButton* button : std::as_const(m_buttons)) static_cast<SidebarTabButton*>(button)->retitle();
        if (m_labHeader) static_cast<LabSectionHeader*>(m_labHeader)->retitle();
    });
    ViewTheme::repaintOnThemeChanges(this);
    // The initializer list sets only the member; this call passes the state to the Advisor button,
    // which exists only now.
    setAdvisorHasWarnings(advisorHasWarnings);
}

void AppTabSidebar::addButton(QVBoxLayout* box, AppTab tab) {
    auto* button = new SidebarTabButton(tab, m_compact, tab == m_tab, this);
    connect(button, &QAbstractButton::clicked, this, [this, tab] {
        // The bar is updated before the signal goes out, so a listener finds the new tab already
        // selected. A click on the current tab is reported too.
        setTab(tab);
        Q_EMIT tabSelected(tab);
    });
    m_buttons.insert(tab, button);
    box->addWidget(button);
}

// Emits nothing, so an owner can move the selection without getting its own change back. A tab
// without a button here leaves all buttons unselected.
void AppTabSidebar::setTab(AppTab tab) {
    m_tab = tab;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        static_cast<SidebarTabButton*>(it.value())->setSelected(it.key() == tab);
    }
}

void AppTabSidebar::setAdvisorHasWarnings(bool value) {
    m_advisorHasWarnings = value;
    // value() gives null when the bar has no Advisor tab; then only the member is kept.
    if (QAbstractButton* advisor = m_buttons.value(AppTab::advisor)) {
        static_cast<SidebarTabButton*>(advisor)->setShowsDot(value);
    }
}

bool AppTabSidebar::event(QEvent* event) {
    if (ViewTheme::isMetricsChange(event)) {
        // The width is fixed, so no layout would change it when the text size does; it has to be
        // set again by hand.
        setFixedWidth(widthFor(m_compact, UIMetrics::of(this).textGrowth()));
        updateGeometry();
    }
    return QWidget::event(event);
}

// The surface colour is looked up at each paint for the current appearance, and at 35 % it lets
// what lies behind the bar show through.
void AppTabSidebar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(
        rect(),
        ViewTheme::withOpacity(ThemePalette::surface(DisplayPreferencesStore::shared().appearanceMode()), 0.35));
}

}  // namespace vantle

#include "app_tab_sidebar.moc"
