/*
 * Checks which topic a typed question lands on and what the advisor writes back. The first test
 * goes from free text through topicFor() and answer() to fragments of the reply; the second passes
 * the topic directly and moves single readings across their limits. Both start from
 * calmSnapshot(), so a changed value there changes the strings expected here.
 */
#include "advisor/advisor_answers.h"

#include "advisor/advisor_fixtures.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Topic = AdvisorAnswers::Topic;
using test::calmSnapshot;

TEST(AdvisorAnswers, EachQuestionFindsItsTopicAndTheLiveNumbers) {
    const struct {
        const char* question;
        std::optional<Topic> topic;
        QStringList parts;  // each must appear in the answer
    } cases[] = {
        {"my specs", Topic::specs, {"Machine: Inspiron 14 5420", "Cores: 2 performance + 8 efficiency (12 logical)"}},
        {"is my mac hot?", Topic::specs, {"Chip: 12th Gen"}},  // "my mac" is tried before "hot"
        {"is my temp ok?", Topic::temperature, {"CPU temperature: 61.3°C (TC0P)", "warn 80°C · critical 92°C"}},
        {"attempt", Topic::temperature, {"Status: within your configured limits."}},
        {"CPU?",
         Topic::cpu,
         {"CPU: 23% across 12 threads", "Load average (1m): 1.23", "Package power: 9.8 W", "Clock estimate: 2.18 GHz",
          "Your CPU alert threshold: 85%", "Status: within your CPU warning level."}},
        {"download speed", Topic::cpu, {"CPU: 23%"}},  // "download" holds "load"
        {"memory",
         Topic::memory,
         {"Memory: 9.4 / 15.5 GB (61%)", "Pressure: Normal", "Your RAM alert threshold: 88%",
          "Status: within your RAM warning level."}},
        {"Program", Topic::memory, {"Memory: 9.4"}},
        {"graphics", Topic::gpu, {"GPU utilization: 12%", "Your GPU alert threshold: 90%"}},
        {"battery",
         Topic::battery,
         {"Battery: 64% (on battery)", "Low-battery alert: 20%", "Status: battery level OK vs your threshold."}},
        {"how much free space",
         Topic::disk,
         {"Volume: File System", "Used: 71% · free 134.1 GB", "Status: plenty of free space."}},
        {"wifi speed", Topic::network, {"Download: 0.0 Mbps", "Upload: 0.0 Mbps"}},
        {"How do I change alerts?",
         Topic::thresholds,
         {"• Temp warn 80°C · critical 92°C", "• CPU 85% · RAM 88% · GPU 90%", "• Battery low 20%",
          "• Proactive alerts: on", "desktop notification banners"}},
        {"what can you do",
         Topic::help,
         {"I can answer questions about YOUR computer", "desktop notification banners"}},
        {"hello", std::nullopt, {"I'm not sure about that. Try:\n• \"my specs\"", "• \"memory\" / \"cpu\" / \"gpu\""}},
    };
    const AdvisorThresholds defaults;
    for (const auto& c : cases) {
        // "hello" matches no topic, so topicFor() gives an empty optional while answer() still
        // returns a list of suggestions.
        EXPECT_EQ(AdvisorAnswers::topicFor(c.question), c.topic) << c.question;
        const QString answer = AdvisorAnswers::answer(QString::fromUtf8(c.question), calmSnapshot(), defaults);
        for (const QString& part : c.parts)
            EXPECT_TRUE(answer.contains(part)) << c.question << "\n" << answer.toStdString();
    }
}

TEST(AdvisorAnswers, StatusLinesFollowTheLimits) {
    AdvisorThresholds limits;
    // The battery level of 20 set below lies under 20.9, so it counts as low while the machine
    // runs on battery.
    limits.batteryLow = 20.9;
    SystemSnapshot s = calmSnapshot();
    // Usage equal to the limit already counts as above it.
    s.cpu.totalUsage = limits.cpuWarning;
    // Just under the 20 GB edge; the exact 20.0 further down gets the "plenty" line, so the edge
    // itself belongs to the good side.
    s.cpu.diskFreeGB = 19.9;
    s.battery.levelPercent = 20;
    // endsWith() also pins the status or tip as the last line of the answer.
    EXPECT_TRUE(AdvisorAnswers::answer(Topic::cpu, s, limits).endsWith("Status: above your CPU warning level."));
    EXPECT_TRUE(AdvisorAnswers::answer(Topic::disk, s, limits)
                    .endsWith("Tip: less than 20 GB free can slow Linux — clear caches or move files."));
    EXPECT_TRUE(AdvisorAnswers::answer(Topic::battery, s, limits)
                    .endsWith("Status: below your low-battery threshold — plug in soon."));
    // The level is still 20, but mains power alone turns the status back to OK.
    s.battery.isOnAC = true;
    EXPECT_TRUE(
        AdvisorAnswers::answer(Topic::battery, s, limits).endsWith("Status: battery level OK vs your threshold."));
    s.cpu.diskFreeGB = 20.0;
    EXPECT_TRUE(AdvisorAnswers::answer(Topic::disk, s, limits).endsWith("Status: plenty of free space."));
    s.cpu.memoryUsedPercent = 95;
    EXPECT_TRUE(AdvisorAnswers::answer(Topic::memory, s, limits)
                    .endsWith("Tip: quit unused apps or check the system monitor for memory hogs."));
    // A missing battery takes precedence over the level and mains state still set in the snapshot,
    // and the sentence is the entire answer, hence the exact comparison.
    s.battery.isPresent = false;
    EXPECT_EQ(AdvisorAnswers::answer(Topic::battery, s, limits),
              "No battery detected — desktop computer or battery info unavailable.");
}

}  // namespace
}  // namespace vantle
