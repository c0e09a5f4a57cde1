#include "settings/whisper_sensitivity.h"

#include "foundation/raw_value_cases.h"

namespace vantle {
namespace {

using S = WhisperSensitivity;

constexpr RawValueCases<S, 3> kCases{{{S::chill, "chill"}, {S::normal, "normal"}, {S::paranoid, "paranoid"}}};

struct Thresholds {
    double cpuLoad;
    double risePerMinute;
    int holdSeconds;
};

constexpr Thresholds kThresholds[] = {{80, 8, 15}, {55, 4, 30}, {35, 2, 45}};

const Thresholds& thresholds(S sensitivity) { return kThresholds[static_cast<int>(sensitivity)]; }

}  // namespace

QString rawValue(WhisperSensitivity sensitivity) { return rawValueOf(kCases, sensitivity); }

std::optional<WhisperSensitivity> whisperSensitivityFromRawValue(const QString& raw) {
    return caseForRawValue(kCases, raw);
}

double speakingCpuLoad(WhisperSensitivity sensitivity) { return thresholds(sensitivity).cpuLoad; }

double speakingRisePerMinute(WhisperSensitivity sensitivity) { return thresholds(sensitivity).risePerMinute; }

std::chrono::seconds speakingHold(WhisperSensitivity sensitivity) {
    return std::chrono::seconds(thresholds(sensitivity).holdSeconds);
}

}  // namespace vantle
