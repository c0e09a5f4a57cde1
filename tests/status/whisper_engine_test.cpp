/*
 * Checks the settings value, the per-sensitivity thresholds, the equality of WhisperState and,
 * above all, WhisperEngine::evaluate. The engine is given the time as an argument, so the tests
 * step through holds and rises with offsets from one time point instead of sleeping. An engine
 * carries state from one evaluation to the next: the last cause decides whether it lingers, and a
 * temperature baseline decides whether it is rising. A test therefore either feeds one engine a
 * sequence in time order or builds a fresh engine for each case.
 */
#include "settings/settings_keys.h"
#include "status/whisper_engine.h"

#include "support/defaults_sandbox.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

using namespace std::chrono_literals;
using Clock = WhisperEngine::Clock;
using Kind = ThermalWeatherKind;
using Sensitivity = WhisperSensitivity;

using WhisperSensitivityTest = test::DefaultsSandbox;

TEST_F(WhisperSensitivityTest, StoredValueOrNormal) {
    // Must come before the first setString: it checks the value read when this test has stored
    // nothing.
    EXPECT_EQ(SettingsKeys::whisperSensitivity.value(), Sensitivity::normal);
    const struct {
        const char* stored;
        Sensitivity expected;
    } cases[] = {{"chill", Sensitivity::chill},  {"normal", Sensitivity::normal}, {"paranoid", Sensitivity::paranoid},
                 {"Chill", Sensitivity::normal}, {"loud", Sensitivity::normal},   {"", Sensitivity::normal}};
    // Matching is case-sensitive: "Chill" reads as normal, like an unknown word or an empty
    // string.
    for (const auto& c : cases) {
        defaults().setString(SettingsKeys::whisperSensitivity, QString::fromUtf8(c.stored));
        EXPECT_EQ(SettingsKeys::whisperSensitivity.value(), c.expected) << c.stored;
    }
    // A stored value of another type reads as normal too.
    defaults().setBool(SettingsKeys::whisperSensitivity, true);
    EXPECT_EQ(SettingsKeys::whisperSensitivity.value(), Sensitivity::normal);
}

TEST(WhisperSensitivity, Thresholds) {
    const struct {
        Sensitivity sensitivity;
        const char* raw;
        double cpu;
        double rise;
        std::chrono::seconds hold;
    } cases[] = {{Sensitivity::chill, "chill", 80, 8, 15s},
                 {Sensitivity::normal, "normal", 55, 4, 30s},
                 {Sensitivity::paranoid, "paranoid", 35, 2, 45s}};
    // The values are whole numbers, which a double holds exactly, so comparing with EXPECT_EQ
    // needs no tolerance. From chill to paranoid both thresholds fall while the hold grows.
    for (const auto& c : cases) {
        EXPECT_EQ(speakingCpuLoad(c.sensitivity), c.cpu) << c.raw;
        EXPECT_EQ(speakingRisePerMinute(c.sensitivity), c.rise) << c.raw;
        EXPECT_EQ(speakingHold(c.sensitivity), c.hold) << c.raw;
    }
}

// The reason is part of equality. The engine tests below rely on this: comparing a state with
// speaking("CPU") checks which rule won, not just that one did.
TEST(WhisperState, EqualWhenBothSilentOrSameReason) {
    EXPECT_EQ(WhisperState::silent(), WhisperState::silent());
    EXPECT_EQ(WhisperState::speaking("CPU"), WhisperState::speaking("CPU"));
    EXPECT_NE(WhisperState::speaking("CPU"), WhisperState::speaking("Heat"));
    EXPECT_NE(WhisperState::speaking("CPU"), WhisperState::silent());
}

// One evaluation of a fresh engine with a quiet temperature history.
struct Reading {
    // The defaults give no cause at any sensitivity, as 10 is below even paranoid's 35. A case
    // sets only the fields it is about.
    double cpu = 10;
    double temperature = 50;
    Kind weather = Kind::clear;
    bool building = false;
    bool lowBattery = false;
};

class WhisperEngineTest : public ::testing::Test {
protected:
    // Evaluates the test's one engine at t0 + offset. Each call changes what later calls see, so
    // the order of calls in a test is part of what it checks.
    WhisperState at(Clock::duration offset, const Reading& r, Sensitivity sensitivity = Sensitivity::normal) {
        return engine.evaluate(r.cpu, r.temperature, r.weather, r.building, r.lowBattery, sensitivity, t0 + offset);
    }
    static WhisperState speaking(const QString& reason) { return WhisperState::speaking(reason); }

    WhisperEngine engine;
    // Taken once per test, so the gap between two evaluations is exactly the difference of their
    // offsets, however slowly the test runs.
    const Clock::time_point t0 = Clock::now();
};

// Cases with several causes at once fix the order: build, then Heat, then Storm, then CPU, then
// battery. A threshold counts as reached when the load equals it: 55 speaks at normal, 54.9 does
// not.
TEST(WhisperEngine, ReasonsInOrderOnAFreshEngine) {
    const struct {
        const char* name;
        Reading reading;
        Sensitivity sensitivity;
        std::optional<QString> reason;
    } cases[] = {
        {"nothing", {}, Sensitivity::normal, std::nullopt},
        {"cpu at the threshold", {.cpu = 55}, Sensitivity::normal, "CPU"},
        {"cpu just below", {.cpu = 54.9}, Sensitivity::normal, std::nullopt},
        {"chill needs 80", {.cpu = 79.9}, Sensitivity::chill, std::nullopt},
        {"chill at 80", {.cpu = 80}, Sensitivity::chill, "CPU"},
        {"paranoid at 35", {.cpu = 35}, Sensitivity::paranoid, "CPU"},
        {"build first, also in a storm",
         {.cpu = 99, .weather = Kind::storm, .building = true, .lowBattery = true},
         Sensitivity::normal,
         "build"},
        {"heatwave before storm rules and cpu",
         {.cpu = 99, .weather = Kind::heatwave, .lowBattery = true},
         Sensitivity::normal,
         "Heat"},
        {"storm before cpu", {.cpu = 99, .weather = Kind::storm}, Sensitivity::normal, "Storm"},
        {"cpu before battery", {.cpu = 60, .lowBattery = true}, Sensitivity::normal, "CPU"},
        {"battery", {.lowBattery = true}, Sensitivity::normal, "battery"},
        {"humid weather alone is quiet", {.weather = Kind::humid}, Sensitivity::normal, std::nullopt},
        {"a load that is not a number is quiet",
         {.cpu = std::numeric_limits<double>::quiet_NaN()},
         Sensitivity::normal,
         std::nullopt},
    };
    for (const auto& c : cases) {
        // A new engine for each case: a shared one would still be lingering from the case before,
        // and the quiet cases would fail.
        WhisperEngine engine;
        const Reading& r = c.reading;
        const WhisperState state = engine.evaluate(r.cpu, r.temperature, r.weather, r.building, r.lowBattery,
                                                   c.sensitivity, Clock::now());
        EXPECT_EQ(state, c.reason ? WhisperState::speaking(*c.reason) : WhisperState::silent()) << c.name;
    }
}

TEST_F(WhisperEngineTest, HoldsForTheSensitivitysTimeAfterTheLastCause) {
    const struct {
        Sensitivity sensitivity;
        std::chrono::seconds hold;
    } cases[] = {{Sensitivity::chill, 15s}, {Sensitivity::normal, 30s}, {Sensitivity::paranoid, 45s}};
    for (const auto& c : cases) {
        WhisperEngine fresh;
        // The temperature stays at 50 and the other causes stay off, so the load alone decides
        // when a cause begins and ends.
        const auto eval = [&](Clock::duration offset, double cpu) {
            return fresh.evaluate(cpu, 50, Kind::clear, false, false, c.sensitivity, t0 + offset);
        };
        // With normal's 30 s, the cause at 0 s lingers at 1 s and at 29.999 s and is silent at
        // exactly 30 s. The lingering evaluations in between do not extend the hold.
        EXPECT_EQ(eval(0s, 99), speaking("CPU"));
        EXPECT_EQ(eval(1s, 0), speaking("linger"));
        EXPECT_EQ(eval(c.hold - 1ms, 0), speaking("linger"));
        EXPECT_EQ(eval(c.hold, 0), WhisperState::silent());
        // A new cause starts a new hold from its own time.
        EXPECT_EQ(eval(c.hold + 10s, 99), speaking("CPU"));
        // For normal the second cause came at 40 s, so 69 s still lingers and 70 s is silent.
        EXPECT_EQ(eval(2 * c.hold + 9s, 0), speaking("linger"));
        EXPECT_EQ(eval(2 * c.hold + 10s, 0), WhisperState::silent());
    }
}

TEST_F(WhisperEngineTest, FirstEvaluationNeverRisesAndSetsTheBaseline) {
    // A first reading of 99 °C has nothing to rise from.
    EXPECT_EQ(at(0s, {.temperature = 99}), WhisperState::silent());
    // 10 s later, 1 °C up is 6 °C per minute against the 99 °C baseline.
    EXPECT_EQ(at(10s, {.temperature = 100}), speaking("rising"));
}

// The rate is the rise divided by the time since the baseline, and it counts only when that time
// is over 5 s and under 120 s. So 100 °C in exactly 120 s stays silent although it is 50 °C per
// minute, while 8 °C in just under 120 s is slightly over 4 per minute and speaks.
TEST_F(WhisperEngineTest, RisingNeedsFiveToTwoMinutesAndTheRate) {
    const struct {
        const char* name;
        Clock::duration dt;
        double rise;
        Sensitivity sensitivity;
        bool rises;
    } cases[] = {
        {"4 per minute over a minute", 60s, 4, Sensitivity::normal, true},
        {"3.9 per minute", 60s, 3.9, Sensitivity::normal, false},
        {"exactly 5 s is too soon", 5s, 10, Sensitivity::normal, false},
        {"just over 5 s", 5s + 1ms, 10, Sensitivity::normal, true},
        {"just under two minutes", 120s - 1ms, 8, Sensitivity::normal, true},
        {"exactly two minutes is too late", 120s, 100, Sensitivity::normal, false},
        {"chill wants 8 per minute", 60s, 7.9, Sensitivity::chill, false},
        {"chill at 8 per minute", 60s, 8, Sensitivity::chill, true},
        {"paranoid at 2 per minute", 60s, 2, Sensitivity::paranoid, true},
        {"a fall never rises", 30s, -10, Sensitivity::paranoid, false},
        {"a temperature that is not a number", 30s, std::numeric_limits<double>::quiet_NaN(), Sensitivity::paranoid,
         false},
    };
    for (const auto& c : cases) {
        WhisperEngine fresh;
        // The first evaluation only sets the 50 °C baseline at t0; the second is the one measured.
        // A load of 0 keeps the CPU rule out of both.
        fresh.evaluate(0, 50, Kind::clear, false, false, c.sensitivity, t0);
        const WhisperState state = fresh.evaluate(0, 50 + c.rise, Kind::clear, false, false, c.sensitivity, t0 + c.dt);
        EXPECT_EQ(state, c.rises ? speaking("rising") : WhisperState::silent()) << c.name;
    }
}

TEST_F(WhisperEngineTest, EvaluationsUnderFiveSecondsApartKeepRenewingTheBaseline) {
    // 4 s steps, 1 °C each (15 °C per minute): every step is too soon for the
    // rising rule, and each renews the baseline because it is over 3 s old.
    for (int step = 0; step <= 10; ++step) {
        // Had the baseline stayed at t0, step 2 would already speak: 2 °C in 8 s is 15 °C per
        // minute, and 8 s is long enough for the rule.
        EXPECT_EQ(at(step * 4s, {.temperature = 50.0 + step}), WhisperState::silent()) << step;
    }
    // 6 s after the last baseline (60 °C at 40 s): 1 °C is 10 °C per minute.
    EXPECT_EQ(at(46s, {.temperature = 61}), speaking("rising"));
}

// The 80 °C reading tells the two outcomes apart: if it became the baseline, 51 °C at 6 s would be
// a fall and the last evaluation would be silent.
TEST_F(WhisperEngineTest, BaselineKeptWhileUnderThreeSecondsOld) {
    EXPECT_EQ(at(0s, {.temperature = 50}), WhisperState::silent());
    // 2 s later the baseline stays at 50 °C from t0 ...
    EXPECT_EQ(at(2s, {.temperature = 80}), WhisperState::silent());
    // ... so 6 s after t0 the rise is measured from 50 °C: 1 °C over 6 s.
    EXPECT_EQ(at(6s, {.temperature = 51}), speaking("rising"));
}

// The second evaluation falls within normal's 30 s hold after the build, so without a baseline
// from the first one it would answer "linger". It also shows that a new cause wins over lingering.
TEST_F(WhisperEngineTest, BaselineIsTakenWhateverTheReason) {
    // A build speaks, and its evaluation still takes the baseline ...
    EXPECT_EQ(at(0s, {.temperature = 90, .building = true}), speaking("build"));
    // ... so 10 s later 2 °C more is a rise of 12 °C per minute, not a linger.
    EXPECT_EQ(at(10s, {.temperature = 92}), speaking("rising"));
}

}  // namespace
}  // namespace vantle
