/*
 * Turns a connection verdict into its label and back through one table, and into the dot and
 * colour that show it. The two switches stand apart from that table, so a new state needs an entry
 * in the table and a decision in both switches. No state is kept here: each result depends on the
 * argument and, for the neutral colour, on the application's palette.
 */
#include "chat/ai_connection_state.h"

#include "foundation/raw_value_cases.h"
#include "settings/theme_palette.h"

#include <QGuiApplication>
#include <QPalette>

namespace vantle {
namespace {

constexpr RawValueCases<AIConnectionState, 5> kStates{{{AIConnectionState::connected, "Connected"},
                                                       {AIConnectionState::needsApiKey, "Needs API Key"},
                                                       {AIConnectionState::offlineError, "Offline / Error"},
                                                       {AIConnectionState::notConfigured, "Not Configured"},
                                                       {AIConnectionState::readingKey, "Reading Key"}}};

}  // namespace

QString rawValue(AIConnectionState state) { return rawValueOf(kStates, state); }

std::optional<AIConnectionState> aiConnectionStateFromRawValue(const QString& raw) {
    return caseForRawValue(kStates, raw);
}

QString symbol(AIConnectionState state) {
    switch (state) {
    case AIConnectionState::connected: return QStringLiteral("\U0001F7E2");
    case AIConnectionState::needsApiKey: return QStringLiteral("\U0001F7E1");
    case AIConnectionState::offlineError: return QStringLiteral("\U0001F534");
    case AIConnectionState::notConfigured:
    case AIConnectionState::readingKey: break;
    }
    // The states without a verdict to show, and a value outside the enum, end here with the white
    // dot.
    return QStringLiteral("\u26AA");
}

QColor color(AIConnectionState state) {
    switch (state) {
    case AIConnectionState::connected: return ThemePalette::green();
    case AIConnectionState::needsApiKey: return QColor::fromRgbF(1.0f, 0.82f, 0.2f);
    case AIConnectionState::offlineError: return ThemePalette::red();
    case AIConnectionState::notConfigured:
    case AIConnectionState::readingKey: break;
    }
    // Taken from the palette at each call, so a changed palette shows at the next one. The alpha
    // is replaced, not multiplied.
    QColor secondary = QGuiApplication::palette().color(QPalette::PlaceholderText);
    secondary.setAlphaF(0.45f);
    return secondary;
}

}  // namespace vantle
