// The monitors' results reach the main thread together, on the clock's beat:
// real monitors on their own queues and timers, the hand-over events counted
// as the main thread receives them.
#include "sampling/hand_over.h"
#include "sampling/sampling_monitor.h"

#include "support/event_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace vantle {
namespace {

// A monitor whose pass hands over a note of itself and nothing else.
class NotingMonitor : public SamplingMonitor {
public:
    NotingMonitor(const QString& name, double seconds, bool clock, std::function<void()> landed)
        : SamplingMonitor(name), m_seconds(seconds), m_clock(clock), m_landed(std::move(landed)) {}
    ~NotingMonitor() override { shutDown(); }

protected:
    double interval() const override { return m_seconds; }
    bool isClock() const override { return m_clock; }
    void pass() override { toMain(m_landed); }

private:
    double m_seconds;
    bool m_clock;
    std::function<void()> m_landed;
};

// Numbers every event the main thread is handed from another thread.
class HandOverEvents : public QObject {
public:
    HandOverEvents() { QCoreApplication::instance()->installEventFilter(this); }
    ~HandOverEvents() override { QCoreApplication::instance()->removeEventFilter(this); }
    int current() const { return m_serial; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) ++m_serial;
        return false;
    }

private:
    int m_serial = 0;
};

TEST(HandOver, TheMonitorsResultsLandWithTheClocksOneEventPerBeat) {
    HandOverEvents events;
    QList<int> beats;
    QList<int> others;
    NotingMonitor clock(QStringLiteral("test.clock"), 0.2, true, [&] { beats.append(events.current()); });
    NotingMonitor network(QStringLiteral("test.network"), 0.3, false, [&] { others.append(events.current()); });
    NotingMonitor disk(QStringLiteral("test.disk"), 0.45, false, [&] { others.append(events.current()); });
    clock.start();
    // Out of the clock's phase, as monitors started at other times are.
    test::spinFor(70);
    network.start();
    test::spinFor(70);
    disk.start();
    ASSERT_TRUE(test::spinUntil([&] { return others.size() >= 10; }));
    network.stop();
    disk.stop();
    ASSERT_TRUE(test::drainMainThread());
    // The results land in the event of a beat, after none of their own; the
    // clock's results land alone in theirs, one event per beat.
    for (const int serial : std::as_const(others)) EXPECT_TRUE(beats.contains(serial)) << serial;
    EXPECT_EQ(QSet<int>(beats.cbegin(), beats.cend()).size(), beats.size());

    // A result that waits when the clock stops goes over at once.
    clock.stop();
    const qsizetype landed = others.size();
    network.start();
    ASSERT_TRUE(test::spinUntil([&] { return others.size() >= landed + 2; }));
    network.stop();
}

}  // namespace
}  // namespace vantle
