#include "chat/ai_connection_state.h"

#include "foundation/raw_value_cases.h"
#include "settings/theme_palette.h"

#include <QGuiApplication>
#include <QPalette>

namespace vantle {
namespace {

using S = AIConnectionState;
constexpr RawValueCases<S, 4> kStates{{{S::connected, "Connected"},
                                       {S::needsApiKey, "Needs API Key"},
                                       {S::offlineError, "Offline / Error"},
                                       {S::notConfigured, "Not Configured"}}};

}  // namespace

QString rawValue(AIConnectionState state) { return rawValueOf(kStates, state); }

std::optional<AIConnectionState> aiConnectionStateFromRawValue(const QString& raw) {
    return caseForRawValue(kStates, raw);
}

QString symbol(AIConnectionState state) {
    switch (state) {
    case S::connected: return QStringLiteral("\U0001F7E2");
    case S::needsApiKey: return QStringLiteral("\U0001F7E1");
    case S::offlineError: return QStringLiteral("\U0001F534");
    case S::notConfigured: break;
    }
    return QStringLiteral("\u26AA");
}

QColor color(AIConnectionState state) {
    switch (state) {
    case S::connected: return ThemePalette::green();
    case S::needsApiKey: return QColor::fromRgbF(1.0f, 0.82f, 0.2f);
    case S::offlineError: return ThemePalette::red();
    case S::notConfigured: break;
    }
    QColor secondary = QGuiApplication::palette().color(QPalette::PlaceholderText);
    secondary.setAlphaF(0.45f);
    return secondary;
}

}  // namespace vantle
