/*
 * Normalizes and checks keys, and tells from a failed request whether the key was at fault.
 * Presence and usability are judged on the normalized text, control characters on the key exactly
 * as given.
 */
#include "chat/ai_key_util.h"

#include <QStringList>

namespace vantle {

QString AIKeyUtil::normalize(const QString& key) {
    QString trimmed = key.trimmed();
    // Seven is the length of "bearer " with its space: "Bearer  abc" leaves " abc", which the
    // second trim makes "abc".
    if (trimmed.left(7).toLower() == QLatin1String("bearer ")) trimmed = trimmed.mid(7).trimmed();
    return trimmed;
}

bool AIKeyUtil::isPresent(const QString& key) { return !normalize(key).isEmpty(); }

bool AIKeyUtil::hasUsableKey(const QString& key) {
    const QString normalized = normalize(key);
    return !normalized.isEmpty() && normalized != QLatin1String(kLocalMark);
}

bool AIKeyUtil::hasControlCharacters(const QString& key) {
    for (const QChar c : key) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            return true;
        }
    }
    return false;
}

bool AIKeyUtil::isAuthError(const QString& message, int status) {
    // The status decides alone; otherwise the lowered message is searched, so the words must stay
    // lower case.
    if (status == 401 || status == 403) return true;
    static const QStringList words{"authentication", "api key",     "apikey",
                                   "unauthorized",   "invalid key", "auth credentials"};
    const QString lowered = message.toLower();
    for (const QString& word : words) {
        if (lowered.contains(word)) return true;
    }
    return false;
}

}  // namespace vantle
