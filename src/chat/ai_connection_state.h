#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace vantle {

// A provider's last connection verdict; the raw value is also its label.
// `readingKey`: no verdict yet, its stored key is still being read.
enum class AIConnectionState { connected, needsApiKey, offlineError, notConfigured, readingKey };

QString rawValue(AIConnectionState state);
std::optional<AIConnectionState> aiConnectionStateFromRawValue(const QString& raw);
QString symbol(AIConnectionState state);
QColor color(AIConnectionState state);

}  // namespace vantle
