/*
 * Lays out the appearance controls and ties each to a stored setting. A control's handler only
 * writes to DisplayPreferencesStore, UICustomizationStore or SettingsKeys::uiStyle; their change
 * signals call refresh, which reads the settings back into the controls, so changes made elsewhere
 * show up too. Pickers work with indexes, and the same list supplies the titles, turns a picked
 * index into a value and turns a stored value back into an index. The font picker is the
 * exception: it listens to its store itself and refresh leaves it alone.
 */
#include "settings_ui/settings_appearance_section.h"

#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "settings_ui/font_family_picker_view.h"
#include "ui_kit/segmented_picker.h"
#include "ui_kit/settings_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>

namespace vantle {
namespace {

// Keeps the order of the cases, so the position of a title is also the position of its value. The
// handlers and refresh depend on that.
template <typename Enum>
QStringList titlesOf(const QList<Enum>& cases, QString (*titleOf)(Enum)) {
    QStringList titles;
    for (Enum value : cases) titles << titleOf(value);
    return titles;
}

// The theme keys take the raw value in lower case, unlike the font size and style keys below,
// which take it unchanged.
QString modeTitle(AppAppearanceMode mode) {
    return SettingsPage::text(QStringLiteral("appearance.theme.") + rawValue(mode).toLower());
}
QString fontSizeTitle(FontSizePreset preset) { return SettingsPage::text(QStringLiteral("font.") + rawValue(preset)); }
QString accentTitle(AccentPreset preset) { return SettingsPage::text(titleKey(preset)); }
QString styleTitle(MonitorUIStyle style) { return SettingsPage::text(QStringLiteral("ui.") + rawValue(style)); }

// The filled circle in the current accent.
class AccentDot : public QWidget {
public:
    explicit AccentDot(QWidget* parent) : QWidget(parent) {
        setFixedSize(14, 14);
        // Only a repaint is needed, because paintEvent asks the store for the colour each time.
        // The dot is the connection's context, so the connection ends with it.
        connect(&UICustomizationStore::shared(), &UICustomizationStore::accentPresetChanged, this,
                [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(UICustomizationStore::shared().accentColor());
        p.drawEllipse(QRectF(rect()));
    }
};

}  // namespace

SettingsAppearanceSection::SettingsAppearanceSection(QWidget* parent) : SettingsPage(parent) {
    auto& display = DisplayPreferencesStore::shared();
    auto& ui = UICustomizationStore::shared();

    addTitle(text("appearance.title"));
    addHint(text("appearance.subtitle"));
    addHeader(text("appearance.theme"));
    // The pickers start at -1, with nothing selected, and get their real selection from the
    // refresh at the end of the constructor.
    m_mode = addMenu(text("appearance.theme"), titlesOf(allAppAppearanceModes(), modeTitle), -1, [](int index) {
        // QList::value returns a default-constructed value for an index out of range, where
        // operator[] would have undefined behaviour.
        DisplayPreferencesStore::shared().setAppearanceMode(allAppAppearanceModes().value(index));
    });
    addHint(text("appearance.theme.hint"));
    addHeader(text("appearance.fontSize"));
    m_fontSize = addSegmented(titlesOf(allFontSizePresets(), fontSizeTitle), -1, [](int index) {
        DisplayPreferencesStore::shared().setFontSize(allFontSizePresets().value(index));
    });
    addHeader(text("appearance.fontFamily"), 4);
    addHint(text("appearance.fontFamily.hint"));
    m_fonts = new FontFamilyPickerView(this);
    add(m_fonts);
    addText(text("appearance.pangram"), FontRole::body, QFont::Normal, RoleLabel::Tone::primary, 2);
    column()->addSpacing(2);
    addHint(text("appearance.fontOFL"), FontRole::micro)->setOpacity(0.85);

    addHeader(text("appearance.accent"), 4);
    m_accent = addSegmented(titlesOf(allAccentPresets(), accentTitle), -1, [](int index) {
        UICustomizationStore::shared().setAccentPreset(allAccentPresets().value(index));
    });
    auto* preview = new QWidget(this);
    auto* previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(0, 0, 0, 0);
    previewRow->setSpacing(8);
    m_accentDot = new AccentDot(preview);
    previewRow->addWidget(m_accentDot);
    previewRow->addWidget(new RoleLabel(text("appearance.accent.preview"), FontRole::caption, QFont::Normal,
                                        RoleLabel::Tone::secondary, preview));
    previewRow->addStretch(1);
    add(preview);

    addHeader(text("appearance.language"), 4);
    // Filled in the order of allAppLanguages, which the handler and refresh index again.
    QStringList languages;
    for (AppLanguage language : allAppLanguages()) languages << appLanguageNativeName(language);
    m_language = addMenu(text("appearance.language"), languages, -1, [](int index) {
        DisplayPreferencesStore::shared().setLanguage(allAppLanguages().value(index));
    });

    addHeader(text("appearance.monitorUI"), 4);
    addHint(text("appearance.monitorUI.hint"));
    m_style = addMenu(text("appearance.monitorUI"), titlesOf(allMonitorUIStyles(), styleTitle), -1,
                      [](int index) { SettingsKeys::uiStyle.set(allMonitorUIStyles().value(index)); });

    addHeader(text("appearance.sections"), 6);
    m_perCore = addSwitch(text("appearance.showPerCore"), ui.showPerCore(),
                          [](bool on) { UICustomizationStore::shared().setShowPerCore(on); });
    m_fans = addSwitch(text("appearance.showFans"), ui.showFans(),
                       [](bool on) { UICustomizationStore::shared().setShowFans(on); });
    m_processes = addSwitch(text("appearance.showProcesses"), ui.showProcesses(),
                            [](bool on) { UICustomizationStore::shared().setShowProcesses(on); });
    // The handler does not touch the controls; the accent picker and the switches are read again
    // when the store signals a change.
    addPlainButton(
        text("appearance.reset"), [] { UICustomizationStore::shared().resetAppearanceSettings(); }, 4);

    // The loop works because the three signals share one member pointer type; one with other
    // parameters would need its own connect.
    for (auto signal : {&DisplayPreferencesStore::appearanceModeChanged, &DisplayPreferencesStore::fontSizeChanged,
                        &DisplayPreferencesStore::languageChanged})
        connect(&display, signal, this, &SettingsAppearanceSection::refresh);
    connect(&ui, &UICustomizationStore::changed, this, &SettingsAppearanceSection::refresh);
    SettingsKeys::uiStyle.onChange(this, [this] { refresh(); });
    // Has to follow the creation of the pickers and switches, as it dereferences them, and it
    // gives the pickers their first selection.
    refresh();
}

void SettingsAppearanceSection::refresh() {
    const auto& display = DisplayPreferencesStore::shared();
    const auto& ui = UICustomizationStore::shared();
    // indexOf gives -1 for a value that is not in the list, which leaves the combo box without a
    // selection. The cast narrows Qt's size type to the int the picker takes.
    m_mode->setCurrentIndex(int(allAppAppearanceModes().indexOf(display.appearanceMode())));
    m_fontSize->setCurrentIndex(int(allFontSizePresets().indexOf(display.fontSize())));
    m_accent->setCurrentIndex(int(allAccentPresets().indexOf(ui.accentPreset())));
    m_language->setCurrentIndex(int(allAppLanguages().indexOf(display.language())));
    // A stored style that names none of them selects nothing; absent is Legacy.
    const auto style = monitorUIStyleFromRawValue(SettingsKeys::uiStyle.storedText());
    m_style->setCurrentIndex(style ? int(allMonitorUIStyles().indexOf(*style)) : -1);
    m_perCore->setChecked(ui.showPerCore());
    m_fans->setChecked(ui.showFans());
    m_processes->setChecked(ui.showProcesses());
}

}  // namespace vantle
