/*
 * Builds a provider's tooltip text: the state and the last check always come first, the time put
 * through formatTime(), and one further line follows in the states that have something to explain.
 */
#include "chat/ai_provider_status.h"

#include "foundation/locale_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace vantle {

const AIProviderStatus& AIProviderStatus::initial() {
    static const AIProviderStatus status;
    return status;
}

QString AIProviderStatus::formatTime(const QDateTime& time) {
    // The long time format less its time zone: hours, minutes and seconds.
    static const QString format = [] {
        QString pattern = QLocale().timeFormat(QLocale::LongFormat);
        // Takes the run of t's with its parentheses and the space before it, so "HH:mm:ss (t)"
        // becomes "HH:mm:ss".
        pattern.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
        return pattern.trimmed();
    }();
    return LocaleText::inLine(QLocale().toString(time.toLocalTime().time(), format));
}

QString AIProviderStatus::detailText() const {
    QStringList lines{symbol(state) + " " + rawValue(state),
                      "Last check: " + (lastCheck ? formatTime(*lastCheck) : QStringLiteral("\u2014"))};
    // An error without text adds nothing: the later branches test other states, so the tooltip
    // keeps its two lines.
    if (state == AIConnectionState::offlineError && errorMessage && !errorMessage->isEmpty()) {
        lines << "Error: " + *errorMessage;
    } else if (state == AIConnectionState::notConfigured) {
        lines << QStringLiteral("Tap Enable to configure this provider.");
    } else if (state == AIConnectionState::needsApiKey) {
        lines << QStringLiteral("Add an API key to connect.");
    } else if (state == AIConnectionState::readingKey) {
        lines << QStringLiteral("Waiting for the keyring to hand over the saved key.");
    }
    return lines.join('\n');
}

}  // namespace vantle
