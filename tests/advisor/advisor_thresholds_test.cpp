/*
 * Pins down how the advisor's limits travel to and from the defaults store as one JSON object
 * under one key. Loading fills absent or null fields with defaults, but a field of the wrong type
 * or unreadable bytes discards the whole record. Saving writes the complete record, or leaves the
 * stored one alone when a number has no JSON form.
 */
#include "advisor/advisor_thresholds.h"

#include "support/defaults_sandbox.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace vantle {
namespace {

// Has to equal the key load() reads. With a different one, the cases that expect plain defaults
// would still pass, and only those with changed fields would fail.
const QString kKey = QStringLiteral("kelvas.advisor.thresholds");

// Starts from the default record, so a case names just the fields that differ from it.
AdvisorThresholds with(const std::function<void(AdvisorThresholds&)>& change) {
    AdvisorThresholds record;
    change(record);
    return record;
}

class AdvisorThresholdsTest : public test::DefaultsSandbox {};

TEST_F(AdvisorThresholdsTest, NothingStoredLoadsTheDefaults) {
    const AdvisorThresholds loaded = AdvisorThresholds::load();
    EXPECT_EQ(loaded.tempWarning, 80);
    EXPECT_EQ(loaded.tempCritical, 92);
    EXPECT_EQ(loaded.cpuWarning, 85);
    EXPECT_EQ(loaded.ramWarning, 88);
    EXPECT_EQ(loaded.gpuWarning, 90);
    EXPECT_EQ(loaded.batteryLow, 20);
    EXPECT_TRUE(loaded.proactiveEnabled);
    EXPECT_TRUE(loaded.criticalTempBannersEnabled);
}

TEST_F(AdvisorThresholdsTest, StoredBytesDecodeFieldByFieldOrNotAtAll) {
    const AdvisorThresholds fallback;
    // Numbers are not range-checked: a RAM limit of 0, a GPU limit of -3 and a warning of 95 above
    // a critical of 90 load as given. One wrong type spoils its neighbours too: next to the string
    // "70", the valid cpuWarning of 50 is dropped as well.
    const struct {
        const char* name;
        const char* json;
        AdvisorThresholds expected;
    } cases[] = {
        {"only one key", R"({"tempWarning": 70})", with([](auto& t) { t.tempWarning = 70; })},
        {"null takes the default",
         R"({"proactiveEnabled": null, "cpuWarning": 60.5, "criticalTempBannersEnabled": false})", with([](auto& t) {
             // proactiveEnabled was null and so keeps its default of true, while the two fields
             // beside it are taken over.
             t.cpuWarning = 60.5;
             t.criticalTempBannersEnabled = false;
         })},
        {"extra keys ignored", R"({"batteryLow": 15, "theme": "dark", "nested": {"a": 1}})",
         with([](auto& t) { t.batteryLow = 15; })},
        {"every key",
         R"({"tempWarning": 95, "tempCritical": 90, "cpuWarning": 1e2, "ramWarning": 0,
             "gpuWarning": -3, "batteryLow": 5.25, "proactiveEnabled": false,
             "criticalTempBannersEnabled": false})",
         AdvisorThresholds{95, 90, 100, 0, -3, 5.25, false, false}},
        {"empty object", "{}", fallback},
        {"string for a number", R"({"tempWarning": "70", "cpuWarning": 50})", fallback},
        {"number for a boolean", R"({"tempWarning": 70, "proactiveEnabled": 0})", fallback},
        {"string for a boolean", R"({"proactiveEnabled": "false"})", fallback},
        {"array for a number", R"({"gpuWarning": [70]})", fallback},
        {"not JSON", "tempWarning=70", fallback},
        {"truncated JSON", R"({"tempWarning": 70)", fallback},
        {"JSON array", R"([{"tempWarning": 70}])", fallback},
        {"empty bytes", "", fallback},
    };
    for (const auto& c : cases) {
        defaults().setData(kKey, QByteArray(c.json));
        EXPECT_EQ(AdvisorThresholds::load(), c.expected) << c.name;
    }
}

TEST_F(AdvisorThresholdsTest, AStoredValueThatIsNotDataLoadsTheDefaults) {
    // The same JSON would load if stored as data; here the stored type alone makes load() fall
    // back.
    defaults().setString(kKey, R"({"tempWarning": 70})");
    EXPECT_EQ(AdvisorThresholds::load(), AdvisorThresholds{});
}

TEST_F(AdvisorThresholdsTest, SaveWritesAllKeysAndLoadsBackEqual) {
    // Warning above critical is allowed and kept as it is.
    const AdvisorThresholds saved{95, 90, 70.5, 60, 75, 12, false, true};
    saved.save();

    const auto stored = defaults().dataValue(kKey);
    // An assertion that stops the test, because the lines below dereference the optional.
    ASSERT_TRUE(stored);
    // The JSON is written in compact form, on one line.
    EXPECT_FALSE(stored->contains('\n'));
    const QJsonObject object = QJsonDocument::fromJson(*stored).object();
    // Fields that equal their default, such as criticalTempBannersEnabled here, are written too.
    EXPECT_EQ(object.size(), 8);
    EXPECT_EQ(object.value("tempWarning").toDouble(), 95);
    // Comparing with a QJsonValue demands a real JSON boolean; toBool() would also give false for
    // a missing key or a 0.
    EXPECT_EQ(object.value("proactiveEnabled"), QJsonValue(false));

    EXPECT_EQ(AdvisorThresholds::load(), saved);
}

TEST_F(AdvisorThresholdsTest, ARecordThatCannotBeEncodedLeavesTheStoredValue) {
    const AdvisorThresholds earlier{70, 90, 80, 80, 80, 10, true, false};
    earlier.save();
    // JSON has no notation for NaN or infinity.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        // The other fields hold defaults that differ from the earlier record, such as tempWarning
        // 80 against 70, so a partly written record would show up.
        with([bad](auto& t) { t.ramWarning = bad; }).save();
        EXPECT_EQ(AdvisorThresholds::load(), earlier) << bad;
    }
}

}  // namespace
}  // namespace vantle
