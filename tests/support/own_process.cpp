/*
 * Runs the current test again, alone, in a new process of the same program. The child's filter
 * selects one test, so sharesItsProcess() can answer false there and the test body proceeds
 * instead of starting another child.
 */
#include "support/own_process.h"

#include <QCoreApplication>
#include <QProcess>

namespace vantle::test {

bool sharesItsProcess() {
    const ::testing::UnitTest* tests = ::testing::UnitTest::GetInstance();
    if (tests->current_test_info() == nullptr) return false;
    return tests->test_to_run_count() != 1 || GTEST_FLAG_GET(repeat) != 1;
}

// Call this from a running test, since the current test's info is used unchecked. A failure is
// recorded in that test but returns only from this function.
void runInChildProcess() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + '.' + QString::fromUtf8(test->name());
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + name});
    // The same limit ctest gives a test (TIMEOUT in tests/CMakeLists.txt):
    // a hang guard, which a loaded instrumented run must not reach.
    const bool finished = child.waitForStarted() && child.waitForFinished(300'000);
    const QByteArray output = child.readAll();
    if (!finished) {
        child.kill();
        child.waitForFinished();
        GTEST_FAIL() << "the child running " << name.toStdString() << " did not finish:\n" << output.toStdString();
    } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        GTEST_FAIL() << "in its own process " << name.toStdString() << " failed:\n" << output.toStdString();
    } else if (!output.contains("[  PASSED  ] 1 test.") && !output.contains("[  SKIPPED ] 1 test")) {
        // A filter that matches nothing also exits with 0, so the summary must show that one test
        // passed or was skipped.
        GTEST_FAIL() << "the child did not run " << name.toStdString() << ":\n" << output.toStdString();
    }
}

}  // namespace vantle::test
