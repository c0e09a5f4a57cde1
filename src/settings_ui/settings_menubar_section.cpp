/*
 * Edits how the menu bar item looks: preset, layout, density, click action and the ordered list of
 * slots, with a text preview. Choices are written to the configuration and customization stores,
 * and refresh() reads them back into the fixed controls. The slot rows are different: their number
 * and order change, so rebuildSlots() throws them away and makes new ones. slotsChanged() does
 * both and is the call to make after any change to the slots. Clicks that come from inside a row
 * queue that call, since the rebuild removes the very button being pressed.
 */
#include "settings_ui/settings_menubar_section.h"

#include "foundation/build_channel.h"
#include "settings/display_preferences_store.h"
#include "settings/menu_bar_config.h"
#include "settings/menu_bar_layout.h"
#include "settings/menu_bar_preset.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/segmented_picker.h"
#include "ui_kit/plain_text_button.h"
#include "status/menu_bar_status_formatter.h"
#include "settings/whisper_sensitivity.h"
#include "ui_kit/settings_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantle {
namespace {

// The position in this list is the menu's index: the titles are made from it, chooseLayout()
// indexes it and storedLayoutIndex() searches it. Reordering it moves all three together.
const QList<MenuBarLayout> kLayouts{MenuBarLayout::combined, MenuBarLayout::inline_, MenuBarLayout::minimal};
// Has to keep the order of the three titles written out in the constructor, because the picker's
// index selects from this list.
const QList<WhisperSensitivity> kSensitivityChoices{WhisperSensitivity::chill, WhisperSensitivity::normal,
                                                    WhisperSensitivity::paranoid};

QString slotTitle(MenuBarSlot slot) { return SettingsPage::text(titleKey(slot)); }

// Works from the stored text, so a value that names no layout gives -1 and the menu shows nothing
// selected, rather than a default that was never chosen.
int storedLayoutIndex() {
    const auto layout = menuBarLayoutFromRawValue(SettingsKeys::menuBarLayout.storedText());
    return layout ? int(kLayouts.indexOf(*layout)) : -1;
}

}  // namespace

// Keeps the saved order, which is the order shown in the rows, and leaves out slots not offered
// now. With A, B, C saved and C, A, D offered, the result is A, C. The saved list itself isn't
// changed.
QList<MenuBarSlot> SettingsMenubarSection::enabledSlots() {
    const QList<MenuBarSlot> offered = menuBarSlotOfferedCases();
    QList<MenuBarSlot> enabled;
    for (MenuBarSlot slot : MenuBarConfig::slots()) {
        if (offered.contains(slot)) enabled.append(slot);
    }
    return enabled;
}

// The other half of the rows, in the order of the offered list, as these slots have no saved
// position. With A, B, C saved and C, A, D offered, only D is left.
QList<MenuBarSlot> SettingsMenubarSection::disabledSlots() {
    const QList<MenuBarSlot> saved = MenuBarConfig::slots();
    QList<MenuBarSlot> disabled;
    for (MenuBarSlot slot : menuBarSlotOfferedCases()) {
        if (!saved.contains(slot)) disabled.append(slot);
    }
    return disabled;
}

QString SettingsMenubarSection::previewText() {
    return QStringLiteral("Preview: ") + MenuBarStatusFormatter::slotsText(MenuBarConfig::layout());
}

// Most pickers start at -1 and get their selection from the refresh() at the end. The slot area
// starts empty and is filled by rebuildSlots() just before it.
SettingsMenubarSection::SettingsMenubarSection(QWidget* parent) : SettingsPage(parent) {
    addTitle(text("menubar.title"));
    addHint(text("menubar.subtitle"));
    addHeader(text("menubar.presets"));
    QStringList presetTitles;
    for (MenuBarPreset preset : kMenuBarPresets) presetTitles << text(titleKey(preset));
    // A preset replaces the slots as a whole, so the rows have to be rebuilt. That can happen at
    // once here, as the picker isn't one of the rows being removed.
    m_presets = addSegmented(presetTitles, -1, [this](int index) {
        MenuBarConfig::apply(kMenuBarPresets.value(index));
        slotsChanged();
    });
    // Shown only while there are earlier slots to go back to; refresh() checks that after each
    // change.
    m_restore = addPlainButton(text("menubar.presets.restore"), [this] {
        MenuBarConfig::restorePrevious();
        slotsChanged();
    });
    addHint(text("menubar.presets.hint"));
    QStringList layoutTitles;
    for (MenuBarLayout layout : kLayouts) layoutTitles << text(titleKey(layout));
    addHeader(text("menubar.layout"));
    // Given its real index straight away, unlike the pickers. The callback goes through
    // chooseLayout(), which checks the index before using it.
    m_layout = addMenu(text("menubar.layout"), layoutTitles, storedLayoutIndex(),
                       [this](int index) { chooseLayout(index); });

    addHeader(QStringLiteral("Density"));
    QStringList densities;
    for (MenubarDensity density : allMenubarDensities()) densities << text(titleKey(density));
    m_density = addSegmented(densities, -1, [](int index) {
        UICustomizationStore::shared().setDensity(allMenubarDensities().value(index));
    });
    addHeader(QStringLiteral("Left-click action"));
    QStringList clicks;
    for (MenubarClickBehavior click : allMenubarClickBehaviors()) clicks << title(click);
    m_click = addSegmented(clicks, -1, [](int index) {
        UICustomizationStore::shared().setMenubarClick(allMenubarClickBehaviors().value(index));
    });

    addHeader(QStringLiteral("Slots (toggle + reorder)"), 4);
    // The rows get a container of their own, so a rebuild can empty its layout without touching
    // the rest of the page or losing the rows' place in it.
    m_slots = new QWidget(this);
    m_slotColumn = new QVBoxLayout(m_slots);
    m_slotColumn->setContentsMargins(0, 0, 0, 0);
    m_slotColumn->setSpacing(kSpacing);
    add(m_slots);
    m_preview = addText(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::custom, 2);

    // The whisper switch and its sensitivity picker are created together or not at all, so
    // refresh() tests just the first before using both.
    if (BuildChannel::isPrerelease()) {
        addDivider();
        addHeader(text("menubar.whisper"));
        m_whisper = addSwitch(text("menubar.whisper.toggle"), SettingsKeys::whisperMode.value(),
                              [](bool on) { SettingsKeys::whisperMode.set(on); });
        addHint(text("menubar.whisper.hint"));
        addText(text("menubar.whisper.sensitivity"), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary);
        m_sensitivity = addSegmented({"Chill", "Normal", "Paranoid"}, -1, [](int index) {
            SettingsKeys::whisperSensitivity.set(kSensitivityChoices.value(index));
        });
    }
    m_reset = addPlainButton(QStringLiteral("Reset menubar defaults"), [this] {
        UICustomizationStore::shared().resetMenubarSettings();
        slotsChanged();
    });

    auto& ui = UICustomizationStore::shared();
    // These signals lead to refresh(), which leaves the slot rows alone. Code that changes the
    // slots therefore calls slotsChanged() itself, as the preset, restore and reset actions do.
    connect(&ui, &UICustomizationStore::changed, this, &SettingsMenubarSection::refresh);
    onAnySettingChange(
        this, [this] { refresh(); }, SettingsKeys::menuBarLayout, SettingsKeys::whisperMode,
        SettingsKeys::whisperSensitivity);
    rebuildSlots();
    refresh();
}

// Accepts 0 to 2 for the three layouts and ignores the rest, including the -1 that stands for no
// selection. The refresh() afterwards brings the preview in line with the new layout.
void SettingsMenubarSection::chooseLayout(int index) {
    if (index < 0 || index >= kLayouts.size()) return;
    MenuBarConfig::setLayout(kLayouts[index]);
    refresh();
}

// Rebuilds first, then refreshes, so the rows, the selected preset, the restore button and the
// preview all show the same saved state.
void SettingsMenubarSection::slotsChanged() {
    rebuildSlots();
    refresh();
}

// Reads each value from its store and never takes one from a widget, so it can be called after any
// change, in any number. It expects all the fixed controls to exist, which is why the constructor
// calls it last.
void SettingsMenubarSection::refresh() {
    const std::optional<MenuBarPreset> last = MenuBarConfig::lastPreset();
    // With no preset on record, no segment is selected.
    m_presets->setCurrentIndex(last ? int(kMenuBarPresets.indexOf(*last)) : -1);
    m_restore->setVisible(MenuBarConfig::hasPreviousSlots());
    m_layout->setCurrentIndex(storedLayoutIndex());
    const auto& ui = UICustomizationStore::shared();
    m_density->setCurrentIndex(int(allMenubarDensities().indexOf(ui.density())));
    m_click->setCurrentIndex(int(allMenubarClickBehaviors().indexOf(ui.menubarClick())));
    m_preview->setText(previewText());
    // The label was made with the custom tone, so its colour is set here and follows the accent
    // whenever the customization store reports a change.
    m_preview->setColor(ui.accentColor());
    if (m_whisper) {
        m_whisper->setChecked(SettingsKeys::whisperMode.value());
        // As stored: a text that is none of the three selects no segment.
        const auto sensitivity = whisperSensitivityFromRawValue(SettingsKeys::whisperSensitivity.storedText());
        m_sensitivity->setCurrentIndex(sensitivity ? int(kSensitivityChoices.indexOf(*sensitivity)) : -1);
    }
}

// Empties the layout, then adds a row for each offered slot. takeAt() hands over the layout item
// but not its widget, so each is disposed of separately. The widget is hidden at once and deleted
// later from the event loop, so an old row doesn't show beside the new ones in the meantime.
void SettingsMenubarSection::rebuildSlots() {
    while (QLayoutItem* item = m_slotColumn->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const auto addRow = [this](MenuBarSlot slot, bool enabled) {
        auto* row = new QWidget(m_slots);
        // The slot's raw value names the row, and slotSwitch() finds the row by that name.
        row->setObjectName(rawValue(slot));
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);
        auto* toggle = new SettingsSwitch(slotTitle(slot), row);
        toggle->setChecked(enabled);
        toggle->setLabelStyle(FontRole::label, QFont::Normal, !enabled);
        // Uses clicked, which setChecked() doesn't emit, so setting a switch from code never
        // writes to the configuration. The slot is captured by value because the callback outlives
        // this call.
        connect(toggle, &QAbstractButton::clicked, this, [this, slot](bool on) {
            MenuBarConfig::setSlot(slot, on);
            // Later: the switch pressed is among the rows rebuilt.
            QMetaObject::invokeMethod(this, &SettingsMenubarSection::slotsChanged, Qt::QueuedConnection);
        });
        box->addWidget(toggle, 1);
        // Only enabled slots have a place in the order, so only their rows get arrows: -1 for up
        // and 1 for down.
        if (enabled) {
            for (const auto& [symbol, offset] :
                 {std::pair{QStringLiteral("↑"), -1}, std::pair{QStringLiteral("↓"), 1}}) {
                auto* arrow = new QToolButton(row);
                arrow->setText(symbol);
                arrow->setAutoRaise(true);
                // Kept on the button so moveButton() can tell the two arrows apart without
                // comparing their symbols.
                arrow->setProperty("offset", offset);
                arrow->setAccessibleName(
                    DisplayPreferencesStore::localized(offset < 0 ? "accessible.moveUp" : "accessible.moveDown")
                        .arg(slotTitle(slot)));
                // A structured binding cannot be captured before clang 16 (the fuzz build).
                connect(arrow, &QToolButton::clicked, this, [this, slot, step = offset] {
                    MenuBarConfig::move(slot, step);
                    // Queued for the same reason as the switch: this arrow belongs to a row that
                    // the rebuild removes, so its click has to finish first.
                    QMetaObject::invokeMethod(this, &SettingsMenubarSection::slotsChanged, Qt::QueuedConnection);
                });
                box->addWidget(arrow);
            }
        }
        m_slotColumn->addWidget(row);
    };
    // Enabled slots come first in their saved order, with the disabled ones below them.
    for (MenuBarSlot slot : enabledSlots()) addRow(slot, true);
    for (MenuBarSlot slot : disabledSlots()) addRow(slot, false);
}

// Walks the layout instead of searching the container's children, because rows replaced by a
// rebuild stay children until they are deleted, while the layout holds just the current ones. The
// pointer is good until the next rebuild; a slot without a row gives null.
SettingsSwitch* SettingsMenubarSection::slotSwitch(MenuBarSlot slot) const {
    for (int index = 0; index < m_slotColumn->count(); ++index) {
        QWidget* row = m_slotColumn->itemAt(index)->widget();
        if (row && row->objectName() == rawValue(slot)) return row->findChild<SettingsSwitch*>();
    }
    return nullptr;
}

// Reaches the row as the switch's parent and looks for the arrow with the given offset, -1 or 1. A
// disabled slot has a row but no arrows, so it gives null, as does a slot that isn't offered.
QAbstractButton* SettingsMenubarSection::moveButton(MenuBarSlot slot, int offset) const {
    SettingsSwitch* toggle = slotSwitch(slot);
    if (!toggle) return nullptr;
    for (QToolButton* arrow : toggle->parentWidget()->findChildren<QToolButton*>()) {
        if (arrow->property("offset").toInt() == offset) return arrow;
    }
    return nullptr;
}

QString SettingsMenubarSection::shownPreview() const { return m_preview->text(); }

}  // namespace vantle
