#pragma once

#include "foundation/app_language.h"
#include "settings/app_appearance_mode.h"
#include "settings/font_size_preset.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

namespace vantle {

// The user's display choices: language, font size, UI font family with its
// favourites, and the appearance mode. Read from the user defaults once, at
// creation; each setter assigns, notifies and writes. Main thread, except the
// text lookup, which any thread may use.
class DisplayPreferencesStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(vantle::AppLanguage language READ language NOTIFY languageChanged)
    Q_PROPERTY(vantle::FontSizePreset fontSize READ fontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(QString fontFamilyID READ fontFamilyID NOTIFY fontFamilyIDChanged)
    Q_PROPERTY(QStringList favoriteFontIDs READ favoriteFontIDs NOTIFY favoriteFontIDsChanged)
    Q_PROPERTY(vantle::AppAppearanceMode appearanceMode READ appearanceMode NOTIFY appearanceModeChanged)
public:
    static constexpr int kMaxFavorites = 8;

    // Creation reads the defaults and applies the appearance mode.
    static DisplayPreferencesStore& shared();

    // The text of a dotted key in the current language, else English, else the
    // key itself. Any thread.
    static QString localized(const QString& key);
    static QString localized(const char* key) { return localized(QString::fromLatin1(key)); }
    // A counting text ("%d fonts") for `count` in the current language, singular for 1.
    static QString localizedCount(const char* key, qint64 count);

    AppLanguage language() const { return m_language.load(); }
    FontSizePreset fontSize() const { return m_fontSize; }
    const QString& fontFamilyID() const { return m_fontFamilyID; }
    const QStringList& favoriteFontIDs() const { return m_favoriteFontIDs; }
    AppAppearanceMode appearanceMode() const { return m_appearanceMode; }

    void setLanguage(AppLanguage language);
    void setFontSize(FontSizePreset preset);
    // An id that is no catalog id stores the default family's id.
    void setFontFamily(const QString& id);
    // Removes the id's first occurrence, or appends it and keeps the last eight.
    void toggleFavoriteFont(const QString& id);
    bool isFavoriteFont(const QString& id) const { return m_favoriteFontIDs.contains(id); }
    void setAppearanceMode(AppAppearanceMode mode);

Q_SIGNALS:
    void languageChanged();
    void fontSizeChanged();
    void fontFamilyIDChanged();
    void favoriteFontIDsChanged();
    void appearanceModeChanged();

private:
    DisplayPreferencesStore();

    std::atomic<AppLanguage> m_language{AppLanguage::english};
    FontSizePreset m_fontSize = FontSizePreset::medium;
    QString m_fontFamilyID;
    QStringList m_favoriteFontIDs;
    AppAppearanceMode m_appearanceMode = AppAppearanceMode::system;
};

}  // namespace vantle
