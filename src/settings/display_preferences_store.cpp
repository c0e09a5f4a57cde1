/*
 * Keeps the display choices in memory for the whole process and mirrors each change into the
 * settings keys. The constructor loads them once, and the getters then answer from the members. A
 * setter assigns the member first, then emits, then writes, so a directly connected slot that
 * reads the getter already gets the new value. Text lookups go through shared() as well, so the
 * first one may build the store on whatever thread it runs on.
 */
#include "settings/display_preferences_store.h"

#include "foundation/localization_tables.h"
#include "platform/serial_queue.h"
#include "settings/monitor_preferences.h"
#include "settings/settings_keys.h"
#include "settings/ui_font_catalog.h"

#include <QCoreApplication>

namespace vantle {
namespace {

// The answer is compared with the id that was asked for: an entry under another id means that the
// catalog does not hold this one.
bool isCatalogID(const QString& id) { return UIFontCatalog::choice(id).id == id; }

}  // namespace

DisplayPreferencesStore& DisplayPreferencesStore::shared() {
    // The function-local static lets concurrent first calls build a single store. It is never
    // deleted, so a text lookup late in shutdown still finds it.
    static DisplayPreferencesStore* instance = new DisplayPreferencesStore;
    return *instance;
}

// Stored values that are no longer valid read as their defaults; nothing is
// written back until the user changes the setting.
DisplayPreferencesStore::DisplayPreferencesStore()
    : m_language(SettingsKeys::language.value()),
      m_fontSize(SettingsKeys::fontSize.value()),
      m_fontFamilyID(SettingsKeys::fontFamily.value()),
      m_favoriteFontIDs(SettingsKeys::fontFavorites.value()),
      m_appearanceMode(SettingsKeys::appearanceMode.value()) {
    // Only the family is checked against the catalog here; the favourites stay as the key returned
    // them, even if the list is longer than kMaxFavorites.
    if (!isCatalogID(m_fontFamilyID)) m_fontFamilyID = SettingsKeys::fontFamily.defaultValue();
    // A first text lookup may come from a sampling queue: the store still
    // belongs to the main thread, and the appearance is applied there.
    if (auto* app = QCoreApplication::instance()) moveToThread(app->thread());
    if (platform::isMainThread()) {
        apply(m_appearanceMode);
    } else {
        // The closure carries a copy of the mode and not the store, whose constructor may still be
        // running on the other thread when the main thread gets to it.
        platform::onMain([mode = m_appearanceMode] { apply(mode); });
    }
}

// Reads nothing from the store but the atomic language, so a lookup on another thread can overlap
// setLanguage().
QString DisplayPreferencesStore::localized(const QString& key) {
    return LocalizationTables::lookup(shared().language(), key);
}

QString DisplayPreferencesStore::localizedCount(const char* key, qint64 count) {
    return LocalizationTables::counted(shared().language(), QString::fromLatin1(key), count);
}

// There is no test for an unchanged value: setting the current language again still notifies and
// writes.
void DisplayPreferencesStore::setLanguage(AppLanguage language) {
    m_language = language;
    Q_EMIT languageChanged();
    SettingsKeys::language.set(language);
}

void DisplayPreferencesStore::setFontSize(FontSizePreset preset) {
    m_fontSize = preset;
    Q_EMIT fontSizeChanged();
    SettingsKeys::fontSize.set(preset);
}

// The member is written, not the argument, so an unknown id is already replaced before it reaches
// the settings.
void DisplayPreferencesStore::setFontFamily(const QString& id) {
    m_fontFamilyID = isCatalogID(id) ? id : SettingsKeys::fontFamily.defaultValue();
    Q_EMIT fontFamilyIDChanged();
    SettingsKeys::fontFamily.set(m_fontFamilyID);
}

void DisplayPreferencesStore::toggleFavoriteFont(const QString& id) {
    const qsizetype index = m_favoriteFontIDs.indexOf(id);
    if (index >= 0) {
        m_favoriteFontIDs.removeAt(index);
    } else {
        m_favoriteFontIDs.append(id);
        // With eight favourites a ninth makes the size 9, and mid(1) drops the oldest. A loaded
        // list of 11 grows to 12 and loses its first four at once.
        if (m_favoriteFontIDs.size() > kMaxFavorites)
            m_favoriteFontIDs = m_favoriteFontIDs.mid(m_favoriteFontIDs.size() - kMaxFavorites);
    }
    Q_EMIT favoriteFontIDsChanged();
    SettingsKeys::fontFavorites.set(m_favoriteFontIDs);
}

void DisplayPreferencesStore::setAppearanceMode(AppAppearanceMode mode) {
    m_appearanceMode = mode;
    Q_EMIT appearanceModeChanged();
    SettingsKeys::appearanceMode.set(mode);
    apply(mode);
}

}  // namespace vantle
