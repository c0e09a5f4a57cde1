/*
 * Checks the list of recorded builds both in memory and as the JSON array kept in the defaults.
 * Each test runs in a defaults sandbox: it records through one BuildLedger, then looks at the
 * stored bytes or constructs a second ledger, which loads what the first one saved. Recording and
 * clearing both write at once, so no separate save is called. Decoding is also tried on
 * hand-written JSON, where an unusable entry is dropped and the others stay.
 */
#include "lab/build_ledger.h"
#include "settings/settings_keys.h"
#include "support/defaults_sandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

class Ledger : public test::DefaultsSandbox {
protected:
    // Reads the stored bytes without going through BuildLedger, so the format itself is tested.
    // With nothing stored, the empty bytes parse to a null document and the array is empty.
    static QJsonArray storedArray() {
        return QJsonDocument::fromJson(defaults().dataValue(SettingsKeys::buildLedger).value_or(QByteArray())).array();
    }
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
};

TEST_F(Ledger, KeepsTheTwentyNewestBuildsNewestFirstAndStoresThem) {
    BuildLedger ledger;
    // One build more than the ledger holds. The last, i = 20, starts at t0 + 2000 s with a peak of
    // 80; the first, i = 0, must be gone.
    for (int i = 0; i < 21; ++i) {
        ledger.record(t0.addSecs(i * 100), t0.addSecs(i * 100 + 90), {"cc1", QString::number(i)}, 60 + i);
    }
    ASSERT_EQ(ledger.entries().size(), BuildLedger::kCapacity);
    EXPECT_EQ(ledger.entries().first().tools, QStringList({"cc1", "20"}));
    EXPECT_EQ(ledger.entries().last().tools, QStringList({"cc1", "1"})) << "the oldest went";
    EXPECT_DOUBLE_EQ(ledger.entries().first().durationMinutes(), 1.5);
    EXPECT_FALSE(QUuid::fromString(ledger.entries().first().id).isNull());
    // The id has to be a valid UUID written in upper case.
    EXPECT_EQ(ledger.entries().first().id, ledger.entries().first().id.toUpper());

    const QJsonArray stored = storedArray();
    ASSERT_EQ(stored.size(), 20);
    const QJsonObject newest = stored.first().toObject();
    // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about the
    // order of writing.
    EXPECT_EQ(newest.keys(), QStringList({"end", "id", "peakTemp", "start", "tools"}));
    EXPECT_EQ(newest.value("start").toDouble(), t0.toSecsSinceEpoch() + 2000);
    EXPECT_EQ(newest.value("peakTemp").toDouble(), 80);
    EXPECT_EQ(BuildLedger().entries(), ledger.entries()) << "a relaunch reads the same ledger";
}

TEST_F(Ledger, StoredDataDecodesEntryByEntry) {
    const QByteArray good1 = R"({"id":"A","start":100,"end":160,"peakTemp":71.5,"tools":["cc1"]})";
    // The fields stand in another order, the tools are empty and the peak is 0; all of that is
    // still a complete entry.
    const QByteArray good2 = R"({"tools":[],"peakTemp":0,"end":5,"start":1,"id":"B"})";
    const struct {
        QByteArray data;
        QStringList ids;
    } cases[] = {
        {"[" + good1 + "," + good2 + "]", {"A", "B"}},
        // One entry lacking "tools", one with a number as id, one with a tool that is no text.
        {"[" + good1 + R"(,{"id":"C","start":1,"end":2,"peakTemp":3},)" + good2 + "]", {"A", "B"}},
        {R"([{"id":7,"start":1,"end":2,"peakTemp":3,"tools":[]},)"
         R"({"id":"D","start":1,"end":2,"peakTemp":3,"tools":[1]}])",
         {}},
        {R"([{"id":"E","start":"1","end":2,"peakTemp":3,"tools":[]}, 5, null])", {}},
        {"{}", {}},
        {"not json", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        QStringList ids;
        for (const BuildLedgerEntry& entry : BuildLedger::decode(c.data)) ids.append(entry.id);
        EXPECT_EQ(ids, c.ids) << c.data.toStdString();
    }
    // The second case has a damaged entry between two good ones. Loading keeps two, yet must not
    // write the shortened list back.
    defaults().setData(SettingsKeys::buildLedger, cases[1].data);
    EXPECT_EQ(BuildLedger().entries().size(), 2);
    EXPECT_EQ(defaults().dataValue(SettingsKeys::buildLedger), cases[1].data)
        << "reading leaves the stored value alone";
}

TEST_F(Ledger, TodaysMinutesCountBuildsThatStartedToday) {
    const QDateTime midnight(QDate(2026, 12, 14), QTime(0, 0));  // local
    BuildLedger ledger;
    // Left out whole, though nine of its ten minutes fall after midnight: the start alone decides
    // the day.
    ledger.record(midnight.addSecs(-60), midnight.addSecs(540), {}, 0);         // started yesterday
    ledger.record(midnight, midnight.addSecs(600), {}, 0);                      // 10 min
    // Counted as its raw difference, -10 minutes, this would bring the total down to 1.5.
    ledger.record(midnight.addSecs(3600), midnight.addSecs(3000), {}, 0);       // ends before it starts: 0
    ledger.record(midnight.addSecs(7200), midnight.addSecs(7200 + 90), {}, 0);  // 1.5 min
    // 10 + 0 + 1.5 minutes.
    EXPECT_DOUBLE_EQ(ledger.todayMinutes(midnight.addSecs(20000)), 11.5);
    EXPECT_DOUBLE_EQ(ledger.todayMinutes(midnight.addDays(1)), 0);
}

TEST_F(Ledger, ClearingStoresAnEmptyArray) {
    BuildLedger ledger;
    ledger.record(t0, t0.addSecs(60), {"make"}, 50);
    ledger.clear();
    EXPECT_TRUE(ledger.entries().isEmpty());
    // The key stays, holding an empty array, and is not removed.
    EXPECT_EQ(defaults().dataValue(SettingsKeys::buildLedger), QByteArray("[]"));
    EXPECT_TRUE(BuildLedger().entries().isEmpty());
}

TEST_F(Ledger, APeakThatWasNeverReadIsStoredAsZero) {
    BuildLedger ledger;
    // JSON has no NaN; Qt would write null in its place, which is not a number when read back.
    ledger.record(t0, t0.addSecs(60), {"make"}, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(ledger.entries().first().peakTemp, 0);
    EXPECT_EQ(BuildLedger().entries().size(), 1) << "the stored ledger stays readable";
}

}  // namespace
}  // namespace vantle
