/*
 * Exercises the decoding of SMC sensor bytes, the discovery of temperature keys, the retry of
 * failed opens and the sharing of fresh readings. The codec tests call the static decoders
 * directly. The reader tests hand SMCReader an opener that returns a FakeSmc, and where waits
 * matter also a clock and a folder listing the test changes by hand, so nothing has to sleep. The
 * last two tests read recorded Linux sensor trees instead. UI visibility and the system-version
 * flag are process-wide, so a test that changes one must leave it reset for the next.
 */
#include "foundation/vantle_platform.h"
#include "sampling/monitor_activity.h"
#include "sampling/smc_reader.h"

#include "support/build_paths.h"
#include "support/fake_smc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <thread>

namespace vantle {
namespace {

using platform::fourCharCode;
using platform::SMCKeyData;

using test::code;
using test::FakeSmc;
using test::sp78;

TEST(SMCCodec, FourCharacterCodes) {
    // The first character lands in the highest byte: 's' is 0x73, 'p' 0x70, '7' 0x37 and '8' 0x38.
    EXPECT_EQ(fourCharCode("sp78"), 0x73703738u);
    EXPECT_EQ(fourCharCode(""), 0u);
    EXPECT_EQ(platform::fourCharText(0x73703738u), "sp78");
    // The third byte, 0x0A, is a line feed: a byte that cannot be printed comes out as '?', so the
    // text keeps its four characters and stays on one line.
    EXPECT_EQ(platform::fourCharText(0x54430A50u), "TC?P");
}

TEST(SMCCodec, TemperaturesDecodeByTheirDataType) {
    struct Case {
        const char* type;
        std::vector<std::uint8_t> bytes;
        std::optional<double> celsius;
    };
    // Fixed-point types are big-endian, and their last hex digit is the number of fraction bits:
    // sp78 0x2D80 is 11648 / 256 = 45.5, sp87 0x16C0 is 5824 / 128 = 45.5, and sp5a 0xB600 is
    // -18944 / 1024 = -18.5. The types starting with "sp" are signed, those with "fp" are not. A
    // ui16 carries no unit, so its size decides between hundredths and whole degrees, and a value
    // that suits neither gives no reading.
    const Case cases[] = {
        {"sp78", {0x2D, 0x80}, 45.5},
        {"sp78", {0xFF, 0x00}, -1.0},
        {"sp87", {0x16, 0xC0}, 45.5},
        {"sp5a", {0xB6, 0x00}, -18.5},
        {"fp1f", {0x40, 0x00}, 0.5},
        {"flt ", {0x00, 0x00, 0x36, 0x42}, 45.5},          // least significant byte first
        {"flt ", {0x00, 0x00, 0xC0, 0x7F}, std::nullopt},  // NaN
        {"ui16", {0x11, 0x94}, 45.0},                      // 4500 hundredths
        {"ui16", {0x00, 0x2D}, 45.0},                      // whole degrees
        {"ui16", {0x00, 0x96}, std::nullopt},              // 150: neither
        {"ui16", {0x2E, 0xE0}, std::nullopt},              // 12000
        {"ui8 ", {0x2D, 0xFF}, 45.0},                      // one byte: the next one is not part of it
        {"ui8 ", {0xC8, 0x00}, std::nullopt},
        {"fpe2", {0x1F, 0x40}, std::nullopt},  // a fan type is no temperature
        {"ch8*", {0x2D, 0x00}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The decoder gets a full 32-byte buffer, as long as an SMC payload, so the bytes after
        // the short sample are zeros and not leftovers.
        std::uint8_t bytes[32] = {};
        std::copy(c.bytes.begin(), c.bytes.end(), bytes);
        // Exact comparison works because each expected value is a binary fraction. NaN has to
        // become nullopt, since a NaN compares unequal even to itself.
        EXPECT_EQ(SMCReader::decodeTemperature(code(c.type), bytes), c.celsius);
    }
}

TEST(SMCCodec, NumbersDecodeByTheirDataType) {
    struct Case {
        const char* type;
        std::vector<std::uint8_t> bytes;
        std::optional<double> value;
    };
    // Unlike decodeTemperature, this decoder takes fan types and applies no plausible range. fpe2
    // has two fraction bits, so 0x1F40 is 8000 / 4 = 2000; fp88 0x0180 is 384 / 256 = 1.5.
    // Integers are big-endian and the si types are two's complement, so 0xFFFE is -2. A malformed
    // or unknown type gives nullopt rather than a raw number.
    const Case cases[] = {
        {"fpe2", {0x1F, 0x40}, 2000.0},  // a fan speed: 8000 quarters
        {"flt ", {0x00, 0x00, 0xFA, 0x44}, 2000.0},
        {"ui8 ", {0x01, 0x40}, 1.0},  // a fan mode byte
        {"ui16", {0x07, 0xD0}, 2000.0},
        {"si16", {0xFF, 0xFE}, -2.0},
        {"si8 ", {0xFE, 0x00}, -2.0},
        {"ui32", {0x00, 0x01, 0x00, 0x00}, 65536.0},
        {"fp88", {0x01, 0x80}, 1.5},
        {"sp88", {0x01, 0x80}, std::nullopt},  // 8 + 8 bits leave no room for the sign
        {"fpzz", {0x01, 0x80}, std::nullopt},
        {"{fds", {0x01, 0x80}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::uint8_t bytes[32] = {};
        std::copy(c.bytes.begin(), c.bytes.end(), bytes);
        EXPECT_EQ(SMCReader::decodeNumber(code(c.type), bytes), c.value);
    }
}

TEST(SMCReaderKeys, TheKnownListHas152Probes) {
    const QStringList& keys = SMCReader::knownTemperatureKeys();
    // The size counts duplicates: TC0F stands in the list twice. The first and last entries are
    // checked too, because the order of the list is the order of probing and shows in the
    // readings.
    EXPECT_EQ(keys.size(), 152);
    EXPECT_EQ(keys.first(), "Tp09");
    EXPECT_EQ(keys.last(), "Tm1P");
    EXPECT_EQ(keys.count("TC0F"), 2);
}

// Puts the two process-wide switches back after each test, whether it passed or not. Without this,
// a test that turned on the newer system would keep the readers of later tests from opening.
class SMCReaderTest : public ::testing::Test {
protected:
    void TearDown() override {
        MonitorActivity::setIsUIVisible(false);
        VantlePlatform::setIsMacOS26OrLater(false);
    }
};

TEST_F(SMCReaderTest, DiscoversByIndexThenByTheKnownList) {
    SMCReader reader(SMCReader::Opener([] {
        auto fake = std::make_unique<FakeSmc>();
        // The order of these entries is the order of the index pass. It yields TB0T, tq0a and
        // TC1C; the fan entry, the ui16 entry and the 130-degree entry drop out of it.
        fake->keys = {
            {code("TB0T"), {code("sp78"), sp78(31)}},
            {code("F0Ac"), {code("fpe2"), {0x1F, 0x40}}},  // not a temperature
            {code("TC0P"), {code("ui16"), {0x11, 0x94}}},  // listed type not searched by index...
            {code("TZ1Z"), {code("sp78"), sp78(130)}},     // implausible
            {code("tq0a"), {code("sp87"), {0x16, 0xC0}}},  // lower-case t counts
            {code("TC1C"), {code("flt "), {0x00, 0x00, 0x36, 0x42}}},
        };
        return fake;
    }));
    const auto readings = reader.keyedTemperatures();
    // ...but TC0P is on the known list, so the probe finds it after the index pass.
    const std::vector<SMCReader::KeyedTemperature> expected = {
        {"TB0T", 31}, {"tq0a", 45.5}, {"TC1C", 45.5}, {"TC0P", 45}};
    // The comparison covers order as well as values: TC0P comes last although it stands third in
    // the fake, and the keys already found by index are not reported a second time.
    EXPECT_EQ(readings, expected);
    EXPECT_TRUE(reader.isOpen());
}

TEST_F(SMCReaderTest, AnSmcThatCountsNoKeysIsProbedByTheKnownListOnly) {
    SMCReader reader(SMCReader::Opener([] {
        auto fake = std::make_unique<FakeSmc>();
        // With no key count there is no index pass. TZ1Z holds a plausible 40 degrees but is not
        // on the known list, so only Tp0T is found.
        fake->listKeys = false;
        fake->keys = {{code("TZ1Z"), {code("sp78"), sp78(40)}}, {code("Tp0T"), {code("sp78"), sp78(41)}}};
        return fake;
    }));
    const std::vector<SMCReader::KeyedTemperature> expected = {{"Tp0T", 41}};
    EXPECT_EQ(reader.keyedTemperatures(), expected);
}

// Opening walks every sensor of the machine: one whose sensors map to nothing
// is walked again only after a wait that doubles with each failure.
TEST_F(SMCReaderTest, AFailedOpenIsTriedAgainAfterAGrowingWaitAndAnOpenConnectionStays) {
    using std::chrono::seconds;
    int opens = 0;
    // Opens one to three return null and the fourth succeeds. The counters and the clock are
    // captured by reference, so they have to be declared before the reader and outlive it.
    int failuresLeft = 3;
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    SMCReader reader(
        SMCReader::Opener([&]() -> std::unique_ptr<platform::SmcUserClient> {
            ++opens;
            if (failuresLeft-- > 0) return nullptr;
            auto fake = std::make_unique<FakeSmc>();
            fake->keys = {{code("TC0P"), {code("sp78"), sp78(50)}}};
            return fake;
        }),
        [&now] { return now; });
    // Each step: how far the clock moves, then how many opens have been tried after a read.
    const std::pair<seconds, int> steps[] = {
        {seconds(0), 1},  {seconds(0), 1},  {SMCReader::kFirstRetryDelay - seconds(1), 1},
        {seconds(1), 2},  {seconds(9), 2},  {seconds(1), 3},
        {seconds(19), 3}, {seconds(1), 4},
    };
    // The first read opens at once and an immediate second one is held back. The steps then stop
    // one second short of each wait and complete it with the next: after the second failure 9 s is
    // too early and 10 s is enough, after the third 19 s and 20 s.
    for (const auto& [step, expectedOpens] : steps) {
        now += step;
        const bool opened = !reader.keyedTemperatures().empty();
        EXPECT_EQ(opens, expectedOpens);
        EXPECT_EQ(opened, expectedOpens == 4);
    }
    const std::uint32_t conn = reader.conn();
    EXPECT_NE(conn, 0u);
    // Each jump of 700 s makes the readings stale, so they have to be read anew, but over the
    // connection already open: neither the number of opens nor the connection id changes.
    for (int i = 0; i < 3; ++i) {
        now += seconds(700);
        reader.keyedTemperatures();
    }
    EXPECT_EQ(opens, 4);
    EXPECT_EQ(reader.conn(), conn);
}

TEST_F(SMCReaderTest, TheWaitBetweenFailedOpensStopsGrowingAtItsLongest) {
    int opens = 0;
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    SMCReader reader(SMCReader::Opener([&opens]() -> std::unique_ptr<platform::SmcUserClient> {
                         ++opens;
                         return nullptr;
                     }),
                     [&now] { return now; });
    // Each round moves the clock by the longest wait, so once the wait is capped, every round is
    // due for a try. If it kept doubling, the tries would soon thin out and the count would stay
    // far below 30.
    for (int i = 0; i < 40; ++i) {
        reader.open();
        now += SMCReader::kLongestRetryDelay;
    }
    EXPECT_GE(opens, 30);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.conn(), 0u);
}

// A machine whose sensors mapped to nothing is walked again only once its
// sensor folders change, however long it runs.
TEST_F(SMCReaderTest, AFailedOpenIsTriedAgainOnlyOnceTheListingChanges) {
    int opens = 0;
    QStringList folders{"hwmon/hwmon0"};
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    SMCReader reader(
        SMCReader::Opener([&]() -> std::unique_ptr<platform::SmcUserClient> {
            ++opens;
            // The opener succeeds only when hwmon2 is listed, which happens in the last step.
            // Until then each try counts as a failure and the reader keeps comparing listings.
            if (!folders.contains("hwmon/hwmon2")) return nullptr;
            auto fake = std::make_unique<FakeSmc>();
            fake->keys = {{code("TC0P"), {code("sp78"), sp78(50)}}};
            return fake;
        }),
        [&now] { return now; }, [&folders] { return folders; });
    EXPECT_FALSE(reader.open());
    // Each step: the listing from now on, then how many opens have been tried once the wait is over.
    const std::pair<QStringList, int> steps[] = {
        {{"hwmon/hwmon0"}, 1},
        {{"hwmon/hwmon0"}, 1},
        {{"hwmon/hwmon0", "hwmon/hwmon1"}, 2},
        {{"hwmon/hwmon0", "hwmon/hwmon1"}, 2},
        {{"hwmon/hwmon1"}, 3},
        {{"hwmon/hwmon1", "hwmon/hwmon2"}, 4},
    };
    // The open before the loop is the first try, made with hwmon0 alone. The same listing earns no
    // further try even after the longest wait, while a folder that appears or disappears earns
    // exactly one.
    for (const auto& [listing, expectedOpens] : steps) {
        SCOPED_TRACE(listing.join(' ').toStdString());
        folders = listing;
        now += SMCReader::kLongestRetryDelay;
        EXPECT_EQ(reader.open(), expectedOpens == 4);
        EXPECT_EQ(opens, expectedOpens);
    }
}

TEST_F(SMCReaderTest, ANewerSystemNeverOpensTheSmc) {
    // The switch is set before the reader exists. Both ways in, reading and opening, must then
    // stop before the opener is called, which the flag would show.
    VantlePlatform::setIsMacOS26OrLater(true);
    bool opened = false;
    SMCReader reader(SMCReader::Opener([&opened] {
        opened = true;
        return std::make_unique<FakeSmc>();
    }));
    EXPECT_TRUE(reader.keyedTemperatures().empty());
    EXPECT_FALSE(reader.open());
    EXPECT_FALSE(opened);
}

TEST_F(SMCReaderTest, ReadingsAreSharedWhileFresh) {
    // A borrowed pointer: the reader owns the fake, so this is valid only while the reader keeps
    // its connection.
    FakeSmc* smc = nullptr;
    SMCReader reader(SMCReader::Opener([&smc] {
        auto fake = std::make_unique<FakeSmc>();
        fake->keys = {{code("TC0P"), {code("sp78"), sp78(50)}}, {code("TC1C"), {code("sp78"), sp78(51)}}};
        smc = fake.get();
        return fake;
    }));
    EXPECT_EQ(reader.keyedTemperatures().size(), 2u);
    // The sensor now says 60, yet the next read must still return 50, which shows that the cached
    // list was served and the SMC not asked.
    smc->keys[0].second.data = sp78(60);
    // Hidden UI: the last read is good for 4 s, for every caller.
    EXPECT_EQ(reader.keyedTemperatures()[0].celsius, 50);
    EXPECT_EQ(SMCReader::readingsFreshness(), 4.0);
    MonitorActivity::setIsUIVisible(true);
    EXPECT_EQ(SMCReader::readingsFreshness(), 1.2);
}

TEST(SMCReaderOnFixtures, EachMachinesPlausibleTemperaturesInDiscoveryOrder) {
    struct Case {
        const char* machine;
        std::vector<std::pair<const char*, double>> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"intel-laptop",
         {{"TA0P", 27.8}, {"TC0P", 52}, {"TC0C", 50}, {"TC1C", 49}, {"TC2C", 45}, {"TC3C", 44}, {"TC4C", 46},
          {"TC5C", 43}, {"Ts0S", 53}, {"Ts1S", 35}, {"TH0x", 38.85}, {"TW0P", 41}}},
        {"amd-desktop",
         {{"TC0D", 61.25}, {"TC0C", 55.5}, {"TG0D", 45}, {"TG0H", 47}, {"TH0x", 44.85}, {"Ts0S", 32},
          {"Ts1S", 40.5}}},  // AUXTIN0 at -62 °C is left out
        {"applesmc-machine",
         {{"TB0T", 30}, {"TC0E", 58}, {"TC0F", 59}, {"TC0P", 55}, {"TC1C", 54}, {"TC2C", 56}, {"TCGC", 53},
          {"TCSA", 52}, {"TCXC", 57}, {"TM0P", 45}, {"TPCD", 49}, {"Ta0P", 34}, {"Th1H", 42}, {"Ts0P", 31},
          {"Ts0S", 33}}},
        {"minimal-vm", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        SMCReader reader(test::linuxFixturesDir() + "/" + c.machine);
        const auto readings = reader.keyedTemperatures();
        // Has to be an ASSERT: the loop below indexes both lists by the same position and would
        // run past the end of the shorter one.
        ASSERT_EQ(readings.size(), c.expected.size());
        for (size_t i = 0; i < readings.size(); ++i) {
            EXPECT_EQ(readings[i].key, c.expected[i].first);
            EXPECT_NEAR(readings[i].celsius, c.expected[i].second, 1e-4);
        }
        // A machine without a single usable sensor does not count as open, so minimal-vm reports
        // false.
        EXPECT_EQ(reader.isOpen(), !c.expected.empty());
    }
}

TEST(SMCReaderOnFixtures, CallersOnTwoThreadsShareOneReader) {
    SMCReader reader(test::linuxFixturesDir() + "/intel-laptop");
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // 12 is the number of readings listed for intel-laptop above. Failures are counted
                // in an atomic and checked on the main thread after the joins, so the workers
                // share only the reader and this counter.
                if (reader.keyedTemperatures().size() != 12) ++mismatches;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace vantle
