/*
 * Maps each sensitivity to its text form and to the three limits that decide when speaking starts
 * and how long it holds. Two tables back this, one for the texts and one for the numbers.
 */
#include "settings/whisper_sensitivity.h"

#include "foundation/raw_value_cases.h"

namespace vantle {
namespace {

constexpr RawValueCases<WhisperSensitivity, 3> kSensitivities{{{WhisperSensitivity::chill, "chill"},
                                                               {WhisperSensitivity::normal, "normal"},
                                                               {WhisperSensitivity::paranoid, "paranoid"}}};

struct Thresholds {
    double cpuLoad;
    double risePerMinute;
    int holdSeconds;
};

// Rows follow the enum's declaration order, because the enum value is the index: normal is 1 and
// gives 55, 4 and 30. Reordering the enum means reordering these rows.
constexpr Thresholds kThresholds[] = {{80, 8, 15}, {55, 4, 30}, {35, 2, 45}};

// The index is not checked, so the argument must be one of the three declared values.
const Thresholds& thresholds(WhisperSensitivity sensitivity) { return kThresholds[static_cast<int>(sensitivity)]; }

}  // namespace

QString rawValue(WhisperSensitivity sensitivity) { return rawValueOf(kSensitivities, sensitivity); }

std::optional<WhisperSensitivity> whisperSensitivityFromRawValue(const QString& raw) {
    return caseForRawValue(kSensitivities, raw);
}

double speakingCpuLoad(WhisperSensitivity sensitivity) { return thresholds(sensitivity).cpuLoad; }

double speakingRisePerMinute(WhisperSensitivity sensitivity) { return thresholds(sensitivity).risePerMinute; }

std::chrono::seconds speakingHold(WhisperSensitivity sensitivity) {
    return std::chrono::seconds(thresholds(sensitivity).holdSeconds);
}

}  // namespace vantle
