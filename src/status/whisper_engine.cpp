/*
 * Decides whether the title speaks by testing the current readings for a cause. A cause starts or
 * renews a hold, and until that runs out later evaluations keep speaking with the linger reason.
 * The temperature baseline is compared before it is replaced.
 */
#include "status/whisper_engine.h"

#include "settings/settings_keys.h"

#include <algorithm>

namespace vantle {

using namespace std::chrono_literals;

WhisperEngine& WhisperEngine::shared() {
    static WhisperEngine* instance = new WhisperEngine;
    return *instance;
}

WhisperState WhisperEngine::evaluate(double cpuLoad, double temperature, ThermalWeatherKind weather, bool building,
                                     bool lowBattery) {
    return evaluate(cpuLoad, temperature, weather, building, lowBattery, SettingsKeys::whisperSensitivity.value(),
                    Clock::now());
}

WhisperState WhisperEngine::evaluate(double cpuLoad, double temperature, ThermalWeatherKind weather, bool building,
                                     bool lowBattery, WhisperSensitivity sensitivity, Clock::time_point now) {
    const std::optional<QString> reason = reasonFor(cpuLoad, temperature, weather, building, lowBattery, sensitivity,
                                                    now);
    // Renewed on every evaluation once older than 3 s, after the rising rule used the old one.
    if (!m_lastTempAt || now - *m_lastTempAt > 3s) {
        m_lastTemp = temperature;
        m_lastTempAt = now;
    }
    if (reason) {
        // Counted from the latest cause; lingering does not extend it. Once `now` reaches this
        // time the engine is silent.
        m_speakUntil = now + speakingHold(sensitivity);
        return WhisperState::speaking(*reason);
    }
    return now < m_speakUntil ? WhisperState::speaking(kReasonLinger) : WhisperState::silent();
}

// The first match names the reason, so a build during a storm reports the build.
std::optional<QString> WhisperEngine::reasonFor(double cpuLoad, double temperature, ThermalWeatherKind weather,
                                                bool building, bool lowBattery, WhisperSensitivity sensitivity,
                                                Clock::time_point now) const {
    if (building) return kReasonBuild;
    if (weather == ThermalWeatherKind::heatwave) return kReasonHeat;
    if (weather == ThermalWeatherKind::storm) return kReasonStorm;
    if (cpuLoad >= speakingCpuLoad(sensitivity)) return kReasonCPU;
    if (lowBattery) return kReasonBattery;
    if (m_lastTempAt) {
        const double dt = std::chrono::duration<double>(now - *m_lastTempAt).count();
        // Both ends are excluded: too short a gap makes the slope noisy, too long a one says
        // little about now. From 60 to 63 degrees in 30 s is 3 / 0.5, or 6 degrees per minute.
        if (dt > 5 && dt < 120) {
            const double risePerMinute = (temperature - m_lastTemp) / std::max(dt / 60, 0.01);
            if (risePerMinute >= speakingRisePerMinute(sensitivity)) return kReasonRising;
        }
    }
    return std::nullopt;
}

}  // namespace vantle
