/*
 * Draws the first-launch welcome and turns its one decision, a menu-bar preset, into settings. The
 * constructor lays out the rows from top to bottom and ends by choosing the laptop preset, so
 * choice, button tints and description agree from the start. Preset clicks go through choose(),
 * which changes only the sheet's own state. confirm() applies the choice, records the tips as seen
 * and then emits dismissed(); whoever presents the sheet does the closing. The widgets painted
 * here look up their colours while painting, so a repaint is enough to follow a theme change.
 */
#include "shell/first_launch_tips_sheet.h"

#include "settings/display_preferences_store.h"
#include "settings/menu_bar_config.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "shell/first_launch_tips.h"
#include "ui_kit/role_label.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantle {
namespace {

constexpr double kSheetCornerRadius = 12;

// Asked of the store on each call and not cached, so the next repaint shows a changed accent.
QColor accentColor() { return UICustomizationStore::shared().accentColor(); }

// A step's number in a small tinted circle.
class StepNumber : public QWidget {
public:
    StepNumber(const QString& number, QWidget* parent) : QWidget(parent), m_number(number) {
        // Equal sides make the ellipse drawn over rect() a circle.
        setFixedSize(20, 20);
        ViewTheme::repaintOnThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ViewTheme::withOpacity(accentColor(), 0.15));
        p.drawEllipse(QRectF(rect()));
        // The circle was filled with no pen; text is drawn with the pen, so without this line the
        // number would not show.
        p.setPen(accentColor());
        p.setFont(UIMetrics::of(this).font(FontRole::caption, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
};

// The sheet's two kinds of button: a small bordered preset button, tinted
// while chosen, and "Got it" across the full width on the accent.
class SheetButton : public QAbstractButton {
public:
    enum class Kind { preset, confirm };

    SheetButton(const QString& title, Kind kind, QWidget* parent) : QAbstractButton(parent), m_kind(kind) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        if (kind == Kind::confirm) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ViewTheme::repaintOnThemeChanges(this);
    }

    void setChosen(bool chosen) {
        m_chosen = chosen;
        // The tint exists only in paintEvent(), so a changed flag needs a repaint to be seen.
        update();
    }

    // The padding is the total for both sides: a preset title measuring 40 by 14 gives a hint of
    // 60 by 22, which leaves 10 on the left and right and 4 above and below.
    QSize sizeHint() const override {
        const QFontMetrics metrics(titleFont());
        const QSize padding = m_kind == Kind::preset ? QSize(20, 8) : QSize(24, 20);
        return {metrics.horizontalAdvance(text()) + padding.width(), metrics.height() + padding.height()};
    }

protected:
    bool event(QEvent* event) override {
        // The hint depends on the metrics' font, and the layout keeps the old hint until it is
        // told to ask again.
        if (ViewTheme::isMetricsChange(event)) updateGeometry();
        return QAbstractButton::event(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        QColor textColour = ViewTheme::primaryText(this);
        if (m_kind == Kind::preset) {
            const QColor systemAccent = palette().color(QPalette::Highlight);
            // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole
            // border inside the widget. Without it the outer half would be clipped.
            shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            // The chosen tint wins over the pressed look: isDown() darkens only a button that is
            // not chosen.
            p.fillPath(shape, m_chosen ? ViewTheme::withOpacity(systemAccent, 0.18)
                                       : ViewTheme::withOpacity(ViewTheme::stroke(), isDown() ? 0.35 : 0.12));
            p.setPen(
                QPen(ViewTheme::withOpacity(m_chosen ? systemAccent : ViewTheme::stroke(), m_chosen ? 0.55 : 0.9), 1));
            p.drawPath(shape);
            if (m_chosen) textColour = systemAccent;
        } else {
            shape.addRoundedRect(QRectF(rect()), 10, 10);
            p.fillPath(shape, ViewTheme::withOpacity(accentColor(), isDown() ? 0.3 : 0.2));
        }
        p.setFont(titleFont());
        p.setPen(textColour);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    // Shared by sizeHint() and paintEvent(), so the text is measured in the font it is drawn in.
    QFont titleFont() const {
        return UIMetrics::of(this).font(m_kind == Kind::preset ? FontRole::caption : FontRole::body, QFont::DemiBold);
    }

    Kind m_kind;
    bool m_chosen = false;
};

QString slotShortName(MenuBarSlot slot) {
    switch (slot) {
    case MenuBarSlot::cpu: return QStringLiteral("CPU");
    case MenuBarSlot::temp: return QStringLiteral("Temp");
    case MenuBarSlot::ram: return QStringLiteral("RAM");
    case MenuBarSlot::battery: return QStringLiteral("Battery");
    case MenuBarSlot::network: return QStringLiteral("Network");
    case MenuBarSlot::power: return QStringLiteral("Power");
    case MenuBarSlot::btc: return QStringLiteral("BTC");
    case MenuBarSlot::weather: return QStringLiteral("Weather");
    }
    // Reached only by a value with no case above; presetDescription() would then show an empty
    // name between its separators.
    return {};
}

}  // namespace

// Minimal returns a fixed sentence without asking for its slots. The other presets list theirs,
// and whatever is not laptop is named Desktop, so a further preset needs a branch of its own here.
QString FirstLaunchTipsSheet::presetDescription(MenuBarPreset preset) {
    if (preset == MenuBarPreset::minimal) return QStringLiteral("Minimal: CPU only");
    QStringList names;
    for (MenuBarSlot slot : presetSlots(preset)) names.append(slotShortName(slot));
    const QString name = preset == MenuBarPreset::laptop ? QStringLiteral("Laptop") : QStringLiteral("Desktop");
    return name + QStringLiteral(": ") + names.join(QStringLiteral(" · "));
}

FirstLaunchTipsSheet::FirstLaunchTipsSheet(QWidget* parent) : QWidget(parent) {
    setMaximumWidth(kMaximumWidth);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 20, 20, 20);
    box->setSpacing(16);

    box->addWidget(
        new RoleLabel(tr("Welcome to Vantle"), FontRole::title, QFont::DemiBold, RoleLabel::Tone::primary, this));
    auto* subtitle = new RoleLabel(tr("Quick start — pick a menubar layout, then open the monitor."), FontRole::caption,
                                   QFont::Normal, RoleLabel::Tone::secondary, this);
    subtitle->setWordWrap(true);
    box->addWidget(subtitle);

    struct Step {
        const char* number;
        const char* title;
        const char* detail;
    };
    // The second step speaks of this platform: there is no Gatekeeper here,
    // but a desktop without a tray shows the program as a strip instead.
    const Step steps[] = {
        {"1", "Find the menubar icon",
         "Vantle lives in the top-right menu bar. Click it for live CPU, temp, and battery."},
        {"2", "First launch on Linux",
         "If your panel has no tray, Vantle shows itself as a small strip at the top right of the screen."},
        {"3", "Menubar layout", "Choose a preset once. Change slots anytime in Settings → Menubar."},
    };
    auto* stepList = new QVBoxLayout;
    stepList->setSpacing(12);
    for (const Step& step : steps) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // Aligned to the top so the number stays beside the title when the detail wraps over
        // several lines.
        row->addWidget(new StepNumber(QString::fromUtf8(step.number), this), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(new RoleLabel(QString::fromUtf8(step.title), FontRole::label, QFont::DemiBold,
                                       RoleLabel::Tone::primary, this));
        auto* detail = new RoleLabel(QString::fromUtf8(step.detail), FontRole::caption, QFont::Normal,
                                     RoleLabel::Tone::secondary, this);
        detail->setWordWrap(true);
        texts->addWidget(detail);
        // The stretch gives the texts all the width the number leaves.
        row->addLayout(texts, 1);
        stepList->addLayout(row);
    }
    box->addLayout(stepList);

    box->addWidget(new RoleLabel(tr("Start with"), FontRole::label, QFont::DemiBold, RoleLabel::Tone::primary, this));
    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    // Buttons are appended in the order of kMenuBarPresets. choose() and presetButton() rely on
    // the same index in both lists, so nothing else may be added to m_presetButtons.
    for (MenuBarPreset preset : kMenuBarPresets) {
        auto* button = new SheetButton(DisplayPreferencesStore::localized(titleKey(preset)), SheetButton::Kind::preset,
                                       this);
        connect(button, &QAbstractButton::clicked, this, [this, preset] { choose(preset); });
        m_presetButtons.append(button);
        presets->addWidget(button);
    }
    presets->addStretch(1);
    box->addLayout(presets);
    // Left empty here; the choose() call at the end of the constructor fills it.
    m_description = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, this);
    box->addWidget(m_description);

    m_confirm = new SheetButton(tr("Got it — open monitor"), SheetButton::Kind::confirm, this);
    connect(m_confirm, &QAbstractButton::clicked, this, &FirstLaunchTipsSheet::confirm);
    box->addWidget(m_confirm);

    ViewTheme::repaintOnThemeChanges(this);
    // Has to come after the buttons and the description exist, since it touches both. m_chosen
    // already holds laptop, but no button is tinted and no text is set until this runs.
    choose(MenuBarPreset::laptop);
}

void FirstLaunchTipsSheet::choose(MenuBarPreset preset) {
    m_chosen = preset;
    for (int i = 0; i < kMenuBarPresets.size(); ++i) {
        // The cast holds because the constructor puts only SheetButtons in the list. Each button
        // gets true or false, so the earlier choice loses its tint in the same pass.
        static_cast<SheetButton*>(m_presetButtons[i])->setChosen(kMenuBarPresets[i] == preset);
    }
    m_description->setText(presetDescription(preset));
}

// The preset is applied before markSeen(), which seeds the menu bar itself if no slot list is
// stored. The signal goes last, so a receiver that closes the sheet at once finds both settings
// already handled.
void FirstLaunchTipsSheet::confirm() {
    MenuBarConfig::apply(m_chosen);
    FirstLaunchTips::markSeen();
    Q_EMIT dismissed();
}

// A preset missing from kMenuBarPresets gives index -1, for which value() returns a null pointer
// where operator[] would be out of range.
QAbstractButton* FirstLaunchTipsSheet::presetButton(MenuBarPreset preset) const {
    return m_presetButtons.value(kMenuBarPresets.indexOf(preset));
}

QString FirstLaunchTipsSheet::descriptionText() const { return m_description->text(); }

bool FirstLaunchTipsSheet::event(QEvent* event) {
    if (ViewTheme::isMetricsChange(event)) updateGeometry();
    return QWidget::event(event);
}

void FirstLaunchTipsSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kSheetCornerRadius, kSheetCornerRadius);
    // The appearance mode is read at each paint, so the background follows the setting without a
    // stored colour.
    p.fillPath(shape, ThemePalette::background(DisplayPreferencesStore::shared().appearanceMode()));
    p.setPen(QPen(ViewTheme::withOpacity(ViewTheme::stroke(), 0.6), 1));
    p.drawPath(shape);
}

// Runs at each show, not just the first. Repeating it is harmless, because seeding leaves a stored
// slot list alone, even an empty one.
void FirstLaunchTipsSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The menu bar gets its slots even if the sheet is never confirmed.
    FirstLaunchTips::seedMenuBarDefaults();
}

}  // namespace vantle
