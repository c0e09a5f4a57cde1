#include "advisor/system_advisor_model.h"

#include "support/defaults_sandbox.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using AdvisorMonitoring = test::DefaultsSandbox;

TEST_F(AdvisorMonitoring, TakesTheStoredThresholdsAndStartsNothing) {
    AdvisorThresholds stored;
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
    QSignalSpy gone(first, &QObject::destroyed);
    model.startMonitoring();
    EXPECT_EQ(gone.count(), 1) << "the old timer is let go";
    EXPECT_TRUE(model.isMonitoring());
}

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
    model.stopMonitoring();
    EXPECT_EQ(model.evalTimer(), nullptr);
}

}  // namespace
}  // namespace vantle
