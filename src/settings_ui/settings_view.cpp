/*
 * Shows the Settings tab as a title block, a strip of chips and one page at a time. Chip clicks
 * and open-window notifications both end in setSection, which marks the chip, builds the page and
 * then emits sectionChanged. A change of Developer Mode rebuilds the chips and leaves the
 * Developer page if it has just been switched off. A change of language rewrites the title and
 * chips and builds the current page again.
 */
#include "settings_ui/settings_view.h"

#include "advisor/system_advisor_model.h"
#include "foundation/open_main_window_request.h"
#include "platform/notification_center.h"
#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "settings_ui/settings_alerts_section.h"
#include "settings_ui/settings_appearance_section.h"
#include "settings_ui/settings_chip.h"
#include "settings_ui/settings_developer_section.h"
#include "settings_ui/settings_general_section.h"
#include "settings_ui/settings_menubar_section.h"
#include "settings_ui/settings_monitor_section.h"
#include "ui_kit/chip_strip.h"
#include "ui_kit/minimal_divider.h"
#include "ui_kit/role_label.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace vantle {
namespace {

AppAppearanceMode appearanceMode() { return DisplayPreferencesStore::shared().appearanceMode(); }

// The parent owns the new page. The switch has no default, so a compiler can warn about a page
// without a case; null is returned only for a value outside the enum, and rebuildPage counts on
// getting a page.
SettingsPage* createPage(SettingsSection section, QWidget* parent) {
    switch (section) {
    case SettingsSection::appearance: return new SettingsAppearanceSection(parent);
    case SettingsSection::menubar: return new SettingsMenubarSection(parent);
    case SettingsSection::monitor: return new SettingsMonitorSection(parent);
    case SettingsSection::alerts: return new SettingsAlertsSection(SystemAdvisorModel::shared(), parent);
    case SettingsSection::general: return new SettingsGeneralSection(parent);
    case SettingsSection::developer: return new SettingsDeveloperSection(parent);
    }
    return nullptr;
}

// "DEV" in the panel colour on an orange capsule.
class DevBadge : public QWidget {
public:
    explicit DevBadge(QWidget* parent) : QWidget(parent) {
        // Fixed both ways, the badge keeps to its size hint and the stretch in the title row takes
        // the spare width.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        ViewTheme::follow(this);
    }

    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        // The text is centred, so 12 leaves 6 points at either side and 4 leaves 2 above and
        // below. Rounding up avoids cutting the text: a width of 20.3 gives 32.3, thus 33.
        return {int(std::ceil(metrics.horizontalAdvance(QStringLiteral("DEV")) + 12)),
                int(std::ceil(metrics.height() + 4))};
    }

protected:
    bool event(QEvent* event) override {
        // sizeHint measures with the widget's own font, so that font has to follow the metrics;
        // painting looks the same font up by itself.
        if (ViewTheme::isMetricsChange(event)) setFont(UIMetrics::of(this).font(FontRole::micro, QFont::DemiBold));
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemePalette::orange());
        // A radius of half the height makes both ends half circles.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setFont(UIMetrics::of(this).font(FontRole::micro, QFont::DemiBold));
        p.setPen(ThemePalette::background(appearanceMode()));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("DEV"));
    }
};

}  // namespace

SettingsView::SettingsView(const std::optional<QString>& requestedSection, QWidget* parent) : QWidget(parent) {
    ViewTheme::repaintOnThemeChanges(this);
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    auto* header = m_header = new QWidget(this);
    auto* headerBox = new QVBoxLayout(header);
    headerBox->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = new RoleLabel(QString(), FontRole::title, QFont::DemiBold, RoleLabel::Tone::primary, header);
    m_badge = new DevBadge(header);
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_badge);
    titleRow->addStretch(1);
    headerBox->addLayout(titleRow);
    m_subtitle = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, header);
    m_subtitle->setWordWrap(true);
    headerBox->addWidget(m_subtitle);
    m_stack->addWidget(header);

    m_strip = new ChipStrip(6, this);
    m_chipBox = m_strip->row();
    m_stack->addWidget(m_strip);
    m_stack->addSpacing(8);

    auto* dividerRow = m_dividerRow = new QWidget(this);
    auto* dividerBox = new QHBoxLayout(dividerRow);
    dividerBox->addWidget(new MinimalDivider(dividerRow));
    m_stack->addWidget(dividerRow);

    auto& dev = DeveloperModeStore::shared();
    connect(&dev, &DeveloperModeStore::isEnabledChanged, this,
            [this] { developerModeChanged(DeveloperModeStore::shared().isEnabled()); });
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this,
            &SettingsView::retranslate);

    platform::NotificationCenter::shared().addObserver(
        kOpenMainWindow, this, [this](const platform::Notification& note) { handleOpenMainWindow(note.userInfo); });

    // A missing or unknown name leaves the section the member starts with.
    if (requestedSection) m_section = settingsSectionFromRawValue(*requestedSection).value_or(m_section);
    // The Developer page asked for while Developer Mode is off shows General.
    if (m_section == SettingsSection::developer && !dev.isEnabled()) m_section = SettingsSection::general;
    // The section must be settled by now, since rebuildChips marks its chip and retranslate builds
    // the first page. Chips come before retranslate, which goes through them. No sectionChanged is
    // emitted for this first page.
    applyMetrics();
    rebuildChips();
    retranslate();
}

void SettingsView::setSection(SettingsSection section) {
    // The Developer page asked for while Developer Mode is off shows General.
    if (section == SettingsSection::developer && !DeveloperModeStore::shared().isEnabled())
        section = SettingsSection::general;
    // Choosing the page already shown changes nothing, so it keeps its controls and its scroll
    // position.
    if (section == m_section && m_page) return;
    m_section = section;
    for (SettingsChip* chip : m_chips) chip->setSelected(chip->section() == m_section);
    revealSelectedChip();
    rebuildPage();
    // Emitted last, when chips and page already match the new section.
    Q_EMIT sectionChanged();
}

void SettingsView::handleOpenMainWindow(const QVariantMap& userInfo) {
    const QVariant requested = userInfo.value(kOpenMainWindowSettingsSectionKey);
    // A notification without the key yields an invalid variant, which fails this test, so the
    // current page stays.
    if (requested.typeId() != QMetaType::QString) return;
    // An unknown name is ignored too, while the Developer name with Developer Mode off leads to
    // General through setSection.
    if (const std::optional<SettingsSection> section = settingsSectionFromRawValue(requested.toString()))
        setSection(*section);
}

void SettingsView::developerModeChanged(bool enabled) {
    // The chips are rebuilt first, so that setSection then marks General among the new ones.
    rebuildChips();
    if (!enabled && m_section == SettingsSection::developer) setSection(SettingsSection::general);
}

void SettingsView::rebuildChips() {
    for (SettingsChip* chip : m_chips) {
        m_chipBox->removeWidget(chip);
        // Deletion waits for the event loop, so the old chips are hidden now or they would show
        // beside the new ones until then.
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    while (QLayoutItem* rest = m_chipBox->takeAt(0)) delete rest;
    const bool developer = DeveloperModeStore::shared().isEnabled();
    for (SettingsSection section : visibleSettingsSections(developer)) {
        auto* chip = new SettingsChip(section, m_strip->widget());
        chip->setSelected(section == m_section);
        connect(chip, &QAbstractButton::clicked, this, [this, section] { setSection(section); });
        m_chipBox->addWidget(chip);
        m_chips.append(chip);
    }
    // The stretch is no member of m_chips, which is why the loop above also empties the layout of
    // whatever remains; otherwise each rebuild would leave another stretch behind.
    m_chipBox->addStretch(1);
    m_badge->setVisible(developer);
}

void SettingsView::revealSelectedChip() { m_strip->reveal(chip(m_section)); }

void SettingsView::rebuildPage() {
    int scroll = 0;
    // The old page carries its own section as a property, because setSection has already changed
    // m_section by the time it gets here. This must be read before m_page is replaced.
    const bool samePage = m_page && m_page->property("section").toInt() == int(m_section);
    if (m_page) {
        scroll = m_page->verticalScrollBar()->value();
        m_stack->removeWidget(m_page);
        // Later: the request may come from a control of the page itself.
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = createPage(m_section, this);
    m_page->setProperty("section", int(m_section));
    // With stretch 1 the page takes the height left under the header, strip and divider.
    m_stack->addWidget(m_page, 1);
    m_page->show();
    if (samePage) {
        // The same page rebuilt in another language keeps its place.
        const QPointer<SettingsPage> page = m_page;
        // The new page has no final scroll range until it is laid out, so an offset of 240 set at
        // once could be cut to a smaller maximum. The call therefore waits for the event loop, and
        // is dropped if the page is deleted first.
        QTimer::singleShot(0, page, [page, scroll] { page->verticalScrollBar()->setValue(scroll); });
    }
}

void SettingsView::retranslate() {
    m_title->setText(DisplayPreferencesStore::localized(QStringLiteral("settings.title")));
    m_subtitle->setText(DisplayPreferencesStore::localized(QStringLiteral("settings.subtitle")));
    for (SettingsChip* chip : m_chips) chip->retranslate();
    // The page is built anew instead of being translated in place, so controls and pointers taken
    // from the old one must not be kept across a language change.
    rebuildPage();
}

SettingsChip* SettingsView::chip(SettingsSection section) const {
    for (SettingsChip* chip : m_chips) {
        if (chip->section() == section) return chip;
    }
    // Null when the section has no chip, as with Developer while Developer Mode is off.
    return nullptr;
}

QList<SettingsSection> SettingsView::chipSections() const {
    QList<SettingsSection> sections;
    for (SettingsChip* chip : m_chips) sections.append(chip->section());
    return sections;
}

// isHidden tells whether the badge itself was hidden; isVisible would also be false whenever the
// view is not on screen.
bool SettingsView::showsDevBadge() const { return !m_badge->isHidden(); }
QString SettingsView::title() const { return m_title->text(); }
QString SettingsView::subtitle() const { return m_subtitle->text(); }

bool SettingsView::event(QEvent* event) {
    if (ViewTheme::isMetricsChange(event)) applyMetrics();
    // Once laid out, the strip shows the chip of the page the view opened on.
    if (event->type() == QEvent::Show) QTimer::singleShot(0, this, &SettingsView::revealSelectedChip);
    return QWidget::event(event);
}

void SettingsView::applyMetrics() {
    const int pad = int(UIMetrics::of(this).hPad);
    m_header->layout()->setContentsMargins(pad, 12, pad, 8);
    // The chips start in line with the title and the divider.
    m_chipBox->setContentsMargins(pad, 0, pad, 0);
    m_dividerRow->layout()->setContentsMargins(pad, 0, pad, 0);
}

void SettingsView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The colour is looked up at each paint, so a repaint is enough to show a new appearance mode.
    p.fillRect(rect(), ThemePalette::background(appearanceMode()));
}

}  // namespace vantle
