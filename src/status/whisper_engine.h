#pragma once

#include "sampling/thermal_weather_kind.h"
#include "settings/whisper_sensitivity.h"
#include "status/whisper_state.h"

#include <chrono>
#include <optional>

namespace vantle {

// Decides whether the status item's numbers speak, with a hold after the last
// cause and a temperature baseline for the rising rule. Every caller of the
// shared engine shares both. Main thread only.
class WhisperEngine {
public:
    using Clock = std::chrono::steady_clock;

    static inline const QString kReasonBuild = QStringLiteral("build");
    static inline const QString kReasonHeat = QStringLiteral("Heat");
    static inline const QString kReasonStorm = QStringLiteral("Storm");
    static inline const QString kReasonCPU = QStringLiteral("CPU");
    static inline const QString kReasonBattery = QStringLiteral("battery");
    static inline const QString kReasonRising = QStringLiteral("rising");
    static inline const QString kReasonLinger = QStringLiteral("linger");

    static WhisperEngine& shared();
    // A fresh engine: no hold, no baseline.
    WhisperEngine() = default;

    // Now, with the stored sensitivity.
    WhisperState evaluate(double cpuLoad, double temperature, ThermalWeatherKind weather, bool building,
                          bool lowBattery);
    WhisperState evaluate(double cpuLoad, double temperature, ThermalWeatherKind weather, bool building,
                          bool lowBattery, WhisperSensitivity sensitivity, Clock::time_point now);

private:
    std::optional<QString> reasonFor(double cpuLoad, double temperature, ThermalWeatherKind weather, bool building,
                                     bool lowBattery, WhisperSensitivity sensitivity, Clock::time_point now) const;

    Clock::time_point m_speakUntil = Clock::time_point::min();
    double m_lastTemp = 0;
    // None: no baseline taken yet.
    std::optional<Clock::time_point> m_lastTempAt;
};

}  // namespace vantle
