#pragma once

#include "chat/ai_connection_state.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vantle {

// The connection status of one provider, as the chat shows it.
struct AIProviderStatus {
    AIConnectionState state = AIConnectionState::notConfigured;
    std::optional<QDateTime> lastCheck;
    std::optional<QString> errorMessage;
    bool isChecking = false;

    // Not configured, never checked, no message.
    static const AIProviderStatus& initial();
    // The status indicator's tooltip, one line per fact.
    QString detailText() const;
    // The last-check time in the locale's medium time style (with seconds), isolated (`LocaleText`).
    static QString formatTime(const QDateTime& time);

    bool operator==(const AIProviderStatus&) const = default;
};

}  // namespace vantle
