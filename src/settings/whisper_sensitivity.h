#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace vantle {

// How readily whisper mode speaks; declaration order is the order of every list.
enum class WhisperSensitivity { chill, normal, paranoid };

QString rawValue(WhisperSensitivity sensitivity);
std::optional<WhisperSensitivity> whisperSensitivityFromRawValue(const QString& raw);

// CPU load in percent from which whisper mode speaks.
double speakingCpuLoad(WhisperSensitivity sensitivity);
// Temperature rise in °C per minute from which whisper mode speaks.
double speakingRisePerMinute(WhisperSensitivity sensitivity);
// How long it keeps speaking after the last cause went away.
std::chrono::seconds speakingHold(WhisperSensitivity sensitivity);

}  // namespace vantle
