/*
 * Feeds a store weather, temperature and busy processes tick by tick, and checks when a
 * three-panel story comes out and what it says. A story needs a storm or heatwave with a
 * temperature seen during it, followed directly by clear or breezy weather. The last weather, the
 * peak and its culprit carry over between ticks, so the order of ticks decides the outcome.
 */
#include "lab/cooling_confession_store.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

using Kind = ThermalWeatherKind;

// One pid serves for all: the panels tell a process by its name and share.
ProcessSnapshot process(const char* name, double cpu) {
    ProcessSnapshot p;
    p.pid = 42;
    p.name = QString::fromUtf8(name);
    p.cpuPercent = cpu;
    return p;
}

struct Tick {
    Kind weather;
    double temperature;
    QList<ProcessSnapshot> busiest;
};

// The start weather is set before the first tick because that tick is judged as a change from it.
// The default, clear, lets a hot first tick open a new spell.
std::optional<CoolingConfessionPanels> run(const QList<Tick>& ticks, Kind startWeather = Kind::clear) {
    CoolingConfessionStore store;
    store.setLastWeather(startWeather);
    for (const Tick& t : ticks) store.tickWith(t.weather, t.temperature, t.busiest);
    return store.active();
}

TEST(CoolingConfession, AHotSpellThatDropsToCoolTellsItsPeakCulpritAndTheWeatherNow) {
    // The culprit comes from the tick with the peak: at 93°C clang heads the list with 97.4, shown
    // as 97%. Neither its 80% at 88°C nor the idle process of the cool tick gets into the story.
    const auto story = run({{Kind::storm, 88, {process("clang", 80)}},
                            {Kind::storm, 93, {process("clang", 97.4), process("ld", 30)}},
                            {Kind::breezy, 70, {process("idle", 1)}}});
    ASSERT_TRUE(story);
    EXPECT_EQ(story->panel1, u"It got hot.\nclang (97%) was working hard.");
    EXPECT_EQ(story->panel2, u"Peak ~93°C\nWeather was Storm");
    EXPECT_EQ(story->panel3, u"Now Breezy · 70°C\nGive it a minute.");
    EXPECT_TRUE(story->at.isValid());
}

TEST(CoolingConfession, WhichSequencesTellAStory) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Passing through humid tells nothing, since the tick before the cool one is no longer hot. A
    // storm that was there at the start counts as a spell, but needs a hot tick to give it a peak.
    // A temperature of 0 makes no peak, and a NaN does not keep the 88 after it from becoming one.
    // In the last case the peak restarts at 86, while the culprit "a" stays because the second
    // spell lists no process.
    const struct {
        const char* what;
        QList<Tick> ticks;
        Kind start;
        const char16_t* panel1;  // nullptr: no story
        const char16_t* panel2;
        // clang-format off
    } cases[] = {
        {"through humid", {{Kind::heatwave, 90, {}}, {Kind::humid, 80, {}}, {Kind::clear, 60, {}}}, Kind::clear,
         nullptr, nullptr},
        {"no process seen", {{Kind::heatwave, 90, {}}, {Kind::clear, 60, {}}}, Kind::clear,
         u"It got hot.\nsomething hungry was working hard.", u"Peak ~90°C\nWeather was Heatwave"},
        {"already hot at start, first tick cooled", {{Kind::clear, 60, {}}}, Kind::storm, nullptr, nullptr},
        {"already hot at start", {{Kind::storm, 85, {}}, {Kind::storm, 91, {}}, {Kind::clear, 60, {}}}, Kind::storm,
         u"It got hot.\nsomething hungry was working hard.", u"Peak ~91°C\nWeather was Storm"},
        {"no temperature", {{Kind::storm, 0, {}}, {Kind::clear, 0, {}}}, Kind::clear, nullptr, nullptr},
        {"a reading that is no number", {{Kind::storm, nan, {}}, {Kind::storm, 88, {}}, {Kind::clear, 60, {}}},
         Kind::clear, u"It got hot.\nsomething hungry was working hard.", u"Peak ~88°C\nWeather was Storm"},
        // The stale peak of a spell that cooled through humid is replaced by the next spell's.
        {"next spell resets the peak",
         {{Kind::storm, 99, {process("a", 50)}}, {Kind::humid, 80, {}}, {Kind::heatwave, 86, {}}, {Kind::clear, 60, {}}},
         Kind::clear, u"It got hot.\na (50%) was working hard.", u"Peak ~86°C\nWeather was Heatwave"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto story = run(c.ticks, c.start);
        if (!c.panel1) {
            EXPECT_FALSE(story) << c.what;
            // Without a story there is nothing to dereference below.
            continue;
        }
        ASSERT_TRUE(story) << c.what;
        EXPECT_EQ(story->panel1, QStringView(c.panel1)) << c.what;
        EXPECT_EQ(story->panel2, QStringView(c.panel2)) << c.what;
    }
}

TEST(CoolingConfession, ANewStoryReplacesTheShownOneAndDismissingClearsIt) {
    CoolingConfessionStore store;
    int changes = 0;
    // Expects three signals: the first story, the one that replaces it, and the dismissal. The hot
    // ticks emit none.
    QObject::connect(&store, &CoolingConfessionStore::activeChanged, [&] { ++changes; });
    store.tickWith(Kind::storm, 90, {});
    store.tickWith(Kind::clear, 60, {});
    ASSERT_TRUE(store.active());
    // Copied out now, as the second story replaces the object it comes from.
    const QUuid first = store.active()->id;
    // A new spell after the clear tick: its peak is 87, although the first spell reached 90.
    store.tickWith(Kind::heatwave, 87, {});
    store.tickWith(Kind::breezy, 65, {});
    ASSERT_TRUE(store.active());
    EXPECT_NE(store.active()->id, first);
    EXPECT_EQ(store.active()->panel2, u"Peak ~87°C\nWeather was Heatwave");
    store.dismiss();
    EXPECT_FALSE(store.active());
    EXPECT_EQ(changes, 3);
    // Dismissing clears the story on show, not the store's ability to tell the next one.
    store.tickWith(Kind::storm, 95, {});
    store.tickWith(Kind::clear, 50, {});
    EXPECT_TRUE(store.active());
}

TEST(CoolingConfession, StartTakesThePresentWeatherOnceAndTicksNoneAtOnce) {
    CoolingConfessionStore store;
    store.start();
    EXPECT_TRUE(store.isStarted());
    EXPECT_FALSE(store.active());
    store.setLastWeather(Kind::storm);
    store.start();  // a second start leaves the last weather alone
    // Storm to clear would be a drop, but no tick gave a temperature while it was hot.
    store.tickWith(Kind::clear, 50, {});
    EXPECT_FALSE(store.active());  // no peak was seen
}

}  // namespace
}  // namespace vantle
