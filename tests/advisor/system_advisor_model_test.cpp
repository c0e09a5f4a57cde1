/*
 * Exercises the advisor model's timer, warnings, notification banners, transcript and chat.
 * Evaluation tests hand evaluate() a snapshot and an invented time, so cooldowns pass without
 * waiting, and then read messages() and activeWarnings(). Anything the model should find in the
 * defaults store has to be there before it is built, because thresholds and transcript are loaded
 * at construction. The conversation tests take their readings from fixture monitors instead of a
 * ready snapshot.
 */
#include "advisor/system_advisor_model.h"

#include "sampling/gpu_monitor.h"
#include "settings/settings_keys.h"

#include "advisor/advisor_fixtures.h"
#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/fake_notification_server.h"
#include "support/fixture_monitors.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace vantle {
namespace {

using AdvisorMonitoring = test::DefaultsSandbox;

TEST_F(AdvisorMonitoring, TakesTheStoredThresholdsAndStartsNothing) {
    AdvisorThresholds stored;
    // Both values differ from the defaults of 85 and true, so a model that ignored the store would
    // fail the comparison.
    stored.cpuWarning = 70;
    stored.proactiveEnabled = false;
    stored.save();
    SystemAdvisorModel model;
    EXPECT_EQ(model.thresholds(), stored);
    EXPECT_EQ(model.evalTimer(), nullptr);
}

TEST_F(AdvisorMonitoring, StartRunsAFourSecondTimerOnTheMainLoopAndRestartsAFreshOne) {
    SystemAdvisorModel model;
    model.startMonitoring();
    ASSERT_TRUE(model.isMonitoring());
    EXPECT_EQ(model.evalTimer()->interval(), 4000);
    EXPECT_FALSE(model.evalTimer()->isSingleShot());
    EXPECT_EQ(model.evalTimer()->thread(), QThread::currentThread());

    const QTimer* first = model.evalTimer();
    // The spy is attached before the restart and checked without running the event loop, so the
    // old timer must be destroyed inside startMonitoring() itself. From then on the first pointer
    // dangles and is not used again.
    QSignalSpy gone(first, &QObject::destroyed);
    model.startMonitoring();
    EXPECT_EQ(gone.count(), 1) << "the old timer is let go";
    EXPECT_TRUE(model.isMonitoring());
}

// A timer object may exist while isMonitoring() is false: starting with proactive alerts off
// neither replaces nor removes the old one. Only stopMonitoring() brings evalTimer() back to null
// here.
TEST_F(AdvisorMonitoring, StartWithProactiveAlertsOffLeavesTheOldTimerInert) {
    SystemAdvisorModel model;
    model.startMonitoring();
    const QTimer* running = model.evalTimer();
    AdvisorThresholds off;
    off.proactiveEnabled = false;
    QSignalSpy changed(&model, &SystemAdvisorModel::thresholdsChanged);
    model.setThresholds(off);
    EXPECT_EQ(changed.count(), 1);

    model.startMonitoring();
    EXPECT_EQ(model.evalTimer(), running);
    EXPECT_FALSE(model.isMonitoring());

    model.stopMonitoring();
    EXPECT_EQ(model.evalTimer(), nullptr);
    // Stopping again without a timer is allowed and changes nothing.
    model.stopMonitoring();
    EXPECT_EQ(model.evalTimer(), nullptr);
}

}  // namespace
}  // namespace vantle

namespace vantle {
namespace {

using test::calmSnapshot;

// The model's clock, `seconds` on.
SystemAdvisorModel::Clock::time_point at(qint64 seconds) {
    // Counts from the clock's epoch; the tests depend on the distance between two such points, not
    // on the real time.
    return SystemAdvisorModel::Clock::time_point(std::chrono::seconds(seconds));
}

AdvisorThresholds quietThresholds() {
    AdvisorThresholds t;
    t.criticalTempBannersEnabled = false;  // only the banner test posts
    return t;
}

using AdvisorEvaluation = test::DefaultsSandbox;

// Each case changes the calm snapshot and evaluates it once in a new model, so no cooldown can
// hide a warning.
TEST_F(AdvisorEvaluation, EachKindIsWrittenWithItsTextAndRole) {
    using K = AdvisorWarningKind;
    // Limits include their own value: 80, 92, 85 and a battery level of 20 all warn exactly there.
    // At 92 the critical kind replaces the plain temperature warning instead of joining it. A low
    // battery counts only when its level is known and mains power is off, and a temperature that
    // is not a number raises nothing. RAM usage of 91.6 is written as 92%.
    const struct {
        const char* name;
        std::function<void(SystemSnapshot&)> change;
        QList<K> kinds;
        QString text;  // of the first kind
        // clang-format off
    } cases[] = {
        {"at rest", [](auto&) {}, {}, {}},
        {"warm", [](auto& s) { s.cpu.temperature = 80; }, {K::tempWarning},
         "Warning: CPU temp 80.0°C is above your 80°C warning threshold."},
        {"exactly critical", [](auto& s) { s.cpu.temperature = 92; }, {K::tempCritical},
         "CRITICAL: CPU temp 92.0°C exceeds your 92°C limit. Ease load or improve cooling."},
        {"cpu at its limit", [](auto& s) { s.cpu.totalUsage = 85; }, {K::cpuHigh}, "Warning: CPU usage 85% exceeded your 85% threshold."},
        {"ram", [](auto& s) { s.cpu.memoryUsedPercent = 91.6; }, {K::ramHigh}, "Warning: RAM usage 92% exceeded your 88% threshold."},
        {"gpu", [](auto& s) { s.gpu.usage = 99; }, {K::gpuHigh}, "Warning: GPU usage 99% exceeded your 90% threshold."},
        {"battery at the whole limit", [](auto& s) { s.battery.levelPercent = 20; }, {K::batteryLow},
         "Warning: Battery at 20% — below your 20% low-battery threshold. Plug in if you can."},
        {"battery just above", [](auto& s) { s.battery.levelPercent = 21; }, {}, {}},
        {"battery low on AC", [](auto& s) { s.battery.levelPercent = 5, s.battery.isOnAC = true; }, {}, {}},
        {"battery level never read", [](auto& s) { s.battery.levelPercent = 0, s.battery.levelKnown = false; }, {}, {}},
        {"serious thermal state", [](auto& s) { s.cpu.thermalState = platform::ThermalState::Serious; }, {K::thermalPressure},
         "Warning: Linux reports thermal pressure (SERIOUS). CPU may throttle soon."},
        {"temperature not a number", [](auto& s) { s.cpu.temperature = std::numeric_limits<double>::quiet_NaN(); }, {}, {}},
        {"everything at once",
         [](auto& s) {
             // Passes all limits together, which fixes the order of the kinds; messages and active
             // warnings must follow the same order.
             s.cpu.temperature = 95, s.cpu.totalUsage = 100, s.cpu.memoryUsedPercent = 99, s.gpu.usage = 100, s.battery.levelPercent = 3;
             s.cpu.thermalState = platform::ThermalState::Critical;
         },
         {K::tempCritical, K::cpuHigh, K::ramHigh, K::gpuHigh, K::batteryLow, K::thermalPressure},
         "CRITICAL: CPU temp 95.0°C exceeds your 92°C limit. Ease load or improve cooling."},
    };
    // clang-format on
    for (const auto& c : cases) {
        clearDefaults();  // no transcript of the case before
        // Built only after the clear, because the constructor would load the previous case's
        // transcript and upset the message counts.
        SystemAdvisorModel model;
        model.setThresholds(quietThresholds());
        SystemSnapshot s = calmSnapshot();
        c.change(s);
        model.evaluate(s, at(0));
        EXPECT_EQ(model.activeWarnings(), c.kinds) << c.name;
        // Stops the test on a wrong count, since the loop below indexes messages by the position
        // of their kind.
        ASSERT_EQ(model.messages().size(), c.kinds.size()) << c.name;
        for (qsizetype i = 0; i < c.kinds.size(); ++i) {
            // Thermal pressure takes the critical role and the error flag even in the Serious
            // state, where its text begins with "Warning:".
            const bool critical = c.kinds[i] == K::tempCritical || c.kinds[i] == K::thermalPressure;
            EXPECT_EQ(model.messages()[i].role, critical ? "critical" : "warning") << c.name;
            EXPECT_EQ(model.messages()[i].isError, critical) << c.name;
        }
        // Cases without a text expect no messages, so there first() would have no element to
        // return.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(model.messages().first().text, c.text) << c.name;
        }
    }
}

TEST_F(AdvisorEvaluation, AKindWarnsAgainOnlyAfterItsCooldownAndStaysActiveMeanwhile) {
    SystemAdvisorModel model;
    model.setThresholds(quietThresholds());
    QSignalSpy active(&model, &SystemAdvisorModel::activeWarningsChanged);
    SystemSnapshot hot = calmSnapshot();
    hot.cpu.totalUsage = 97;
    const QList<AdvisorWarningKind> cpu{AdvisorWarningKind::cpuHigh};
    // The first reading writes the message; those at 4, 60 and 89 seconds fall inside the cooldown
    // and only keep the kind active.
    for (const qint64 t : {0, 4, 60, 89}) model.evaluate(hot, at(t));
    EXPECT_EQ(model.messages().size(), 1);
    EXPECT_EQ(model.activeWarnings(), cpu);
    EXPECT_EQ(active.count(), 1) << "an unchanged set is not published again";
    // A calm reading empties the active set at once and writes nothing.
    model.evaluate(calmSnapshot(), at(92));
    EXPECT_TRUE(model.activeWarnings().isEmpty());
    hot.cpu.memoryUsedPercent = 95;  // a second kind has its own cooldown
    // 93 seconds after the first CPU message the cooldown is over, so CPU is written again, and
    // RAM is written for the first time: 1 + 2 = 3 messages.
    model.evaluate(hot, at(93));
    ASSERT_EQ(model.messages().size(), 3);
    EXPECT_TRUE(model.messages()[1].text.startsWith("Warning: CPU usage 97%"));
    EXPECT_TRUE(model.messages()[2].text.startsWith("Warning: RAM usage 95%"));

    AdvisorThresholds off = quietThresholds();
    off.proactiveEnabled = false;
    model.setThresholds(off);
    // At 400 seconds the cooldowns are long over, so the missing messages are due to the
    // switched-off alerts, which also empty the active set.
    model.evaluate(hot, at(400));
    EXPECT_TRUE(model.activeWarnings().isEmpty());
    EXPECT_EQ(model.messages().size(), 3);
}

// The one test that lets banners out: the poster's limit lasts for the process.
TEST_F(AdvisorEvaluation, CriticalHeatReachesTheNotificationServer) {
    VANTLE_RUN_IN_OWN_PROCESS();
    // The bus has to run before the fake server can register on it, and the server must be
    // registered before the model posts its first banner.
    test::PrivateBus bus(test::PrivateBus::Kind::Session);
    ASSERT_TRUE(bus.isRunning());
    test::FakeNotificationServer server(bus.address());
    ASSERT_TRUE(server.isRegistered());
    SystemAdvisorModel model;
    SystemSnapshot s = calmSnapshot();
    // Appears as 95.3 in the banner; the limit of 92.5 set below appears as 92.
    s.cpu.temperature = 95.26;
    s.cpu.thermalState = platform::ThermalState::Serious;  // a warning, no banner
    AdvisorThresholds limits;
    limits.tempCritical = 92.5;
    model.setThresholds(limits);
    model.evaluate(s, at(1000));
    // Banners arrive through the event loop, so the test runs it until the count is reached.
    ASSERT_TRUE(test::spinUntil([&] { return server.received().size() == 1; }));
    EXPECT_EQ(server.received()[0].summary, "Vantle — Critical Temperature");
    EXPECT_EQ(server.received()[0].body,
              "CPU is 95.3°C — above your 92°C critical limit. Ease load or improve cooling.");

    // The Serious state wrote a warning at 1000 but sent no banner, so the thermal banner is not
    // yet being held back when the state turns Critical.
    s.cpu.thermalState = platform::ThermalState::Critical;
    model.evaluate(s, at(1050));  // both kinds cool down: nothing new
    EXPECT_EQ(model.messages().size(), 2);
    // The thermal banner goes out here, 100 seconds after the first temperature banner. At 1200
    // the roles swap: temperature is free again after 200 seconds, while thermal was sent only 100
    // seconds earlier. That gives the order temperature, thermal, temperature.
    model.evaluate(s, at(1100));  // written again; the poster still holds the temperature banner back
    model.evaluate(s, at(1200));  // and now the thermal one
    ASSERT_TRUE(test::spinUntil([&] { return server.received().size() == 3; }));
    // Each request is named after the wall clock's seconds (the poster's own test holds the form).
    QStringList kinds;
    // Cuts off the last dot-separated part, which holds the time, and leaves for example
    // "kelvas.temp.critical".
    for (const auto& n : server.received())
        kinds.append(n.hints.value("x-vantle-request-id").toString().section('.', 0, -2));
    EXPECT_EQ(kinds, (QStringList{"kelvas.temp.critical", "kelvas.thermal.critical", "kelvas.temp.critical"}));
    EXPECT_EQ(server.received()[1].summary, "Vantle — Thermal Critical");
    EXPECT_EQ(server.received()[1].body, "Linux reports CRITICAL thermal pressure. CPU at 95.3°C.");
    // Evaluations at 1000, 1100 and 1200 wrote two messages each; the one at 1050 wrote none.
    EXPECT_EQ(model.messages().size(), 6);

    limits.criticalTempBannersEnabled = false;
    model.setThresholds(limits);
    // 200 seconds after the last evaluation, the interval that let the temperature banner through
    // before, so only the switched-off setting can hold it back now.
    model.evaluate(s, at(1400));
    // There is no event to wait for when nothing should come, so a fixed wait gives an unwanted
    // banner time to arrive.
    test::spinFor(400);
    EXPECT_EQ(server.received().size(), 3);
    EXPECT_EQ(model.messages().size(), 8) << "critical warnings are still written";
}

TEST_F(AdvisorEvaluation, TheTranscriptKeepsItsNewest120AndLoadsWhatWasStored) {
    QList<ChatMessage> stored;
    for (int i = 0; i < 150; ++i) stored.append({QUuid::createUuid(), "advisor", QString::number(i), false});
    defaults().setData(SettingsKeys::advisorHistory, ChatMessage::encodeList(stored));
    SystemAdvisorModel model;
    // The 150 stored messages load in full, above the limit of 120; the list is cut only once a
    // message is appended.
    EXPECT_EQ(model.messages(), stored);
    // A transcript loaded from the store counts as already greeted.
    EXPECT_TRUE(model.didWelcome());
    model.appendMessage("user", "151");
    ASSERT_EQ(model.messages().size(), 120);
    // 150 + 1 - 120 = 31 messages are dropped, the texts "0" to "30", so "31" becomes the oldest.
    EXPECT_EQ(model.messages().first().text, "31");
    // appendMessage() stores the shortened list right away, without a separate save.
    EXPECT_EQ(ChatMessage::decodeList(*defaults().dataValue(SettingsKeys::advisorHistory)), model.messages());

    // Valid JSON, but its entry is no complete message. The whole transcript is then taken as
    // empty, and the model will greet again.
    defaults().setData(SettingsKeys::advisorHistory, "[{\"id\":1}]");
    SystemAdvisorModel unreadable;
    EXPECT_TRUE(unreadable.messages().isEmpty());
    EXPECT_FALSE(unreadable.didWelcome());
}

class AdvisorConversation : public test::FixtureMonitorsTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        // The base class creates the fixture whose machine root the GPU monitor needs, so it has
        // to run first.
        FixtureMonitorsTest::SetUp();
        gpu = std::make_unique<GPUMonitor>(fixture->machine.root());
        AdvisorThresholds off;
        off.proactiveEnabled = false;
        // Saved before a test builds its model, so the model loads the setting and onAppear()
        // starts no timer.
        off.save();
    }
    void TearDown() override {
        // Released before the base class takes down the fixture it was built on.
        gpu.reset();
        FixtureMonitorsTest::TearDown();
    }
    // Hands out plain pointers; the fixture and this class keep ownership. A model built from them
    // must be gone before TearDown(), which holds for models local to a test body.
    SystemAdvisorModel::Monitors monitors() const {
        return {&fixture->cpu, gpu.get(), &fixture->battery, &fixture->network};
    }
    std::unique_ptr<GPUMonitor> gpu;
};

TEST_F(AdvisorConversation, GreetsOnceAnswersFromTheReadingsAndClears) {
    SystemAdvisorModel model(monitors());
    model.onAppear();
    // The second appearance must not add another greeting.
    model.onAppear();
    ASSERT_EQ(model.messages().size(), 1);
    const ChatMessage greeting = model.messages().first();
    EXPECT_EQ(greeting.role, "advisor");
    // The greeting is the intro, a blank line, a line that opens with the CPU name, and the hint
    // as its last paragraph.
    EXPECT_TRUE(greeting.text.startsWith(SystemAdvisorModel::kWelcomeIntro + "\n\n" + fixture->cpu.cpuName() + " · "));
    EXPECT_TRUE(greeting.text.endsWith("\n\n" + SystemAdvisorModel::kWelcomeHint));
    EXPECT_EQ(model.evalTimer(), nullptr) << "proactive alerts off: no timer";

    // Input of nothing but whitespace is not sent, and it stays in the field instead of being
    // cleared.
    model.setInputText(" \n\t ");
    model.send();
    EXPECT_EQ(model.messages().size(), 1);
    EXPECT_EQ(model.inputText(), " \n\t ");

    model.setInputText("  how many CPU threads?\n");
    // The question is trimmed and its reply is appended within the same call: the count goes from
    // 1 to 3 without running the event loop.
    model.send();
    ASSERT_EQ(model.messages().size(), 3);
    EXPECT_EQ(model.messages()[1].role, "user");
    EXPECT_EQ(model.messages()[1].text, "how many CPU threads?");
    EXPECT_EQ(model.messages()[2].role, "advisor");
    // The thread count is compared with the fixture's CPU monitor, which shows that the reply uses
    // live readings and not a fixed number.
    EXPECT_TRUE(model.messages()[2].text.startsWith("CPU: ") &&
                model.messages()[2].text.contains(QString(" across %1 threads").arg(fixture->cpu.logicalCores())))
        << model.messages()[2].text.toStdString();
    EXPECT_TRUE(model.inputText().isEmpty());

    // Clearing leaves a new greeting behind instead of an empty list, and the stored transcript is
    // replaced by that single message.
    model.clearHistory();
    ASSERT_EQ(model.messages().size(), 1);
    EXPECT_TRUE(model.messages().first().text.startsWith(SystemAdvisorModel::kWelcomeIntro));
    EXPECT_EQ(ChatMessage::decodeList(*defaults().dataValue(SettingsKeys::advisorHistory))->size(), 1);
    model.onAppear();
    EXPECT_EQ(model.messages().size(), 1) << "cleared counts as greeted";
}

}  // namespace
}  // namespace vantle
