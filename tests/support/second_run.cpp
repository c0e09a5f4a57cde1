/*
 * Runs the current test again in a child process and hands back how it ended. Two environment
 * variables both mark that process as the second run and carry the first run's folders to it.
 * runSecondRun() sets them on the child alone, and isSecondRun() finds them there and points the
 * XDG variables at those folders.
 */
#include "support/second_run.h"

#include "platform/paths.h"
#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>

namespace vantle::test {

namespace {
constexpr char kConfigVariable[] = "VANTLE_SECOND_RUN_CONFIG";
constexpr char kDataVariable[] = "VANTLE_SECOND_RUN_DATA";
}  // namespace

bool isSecondRun() {
    const QByteArray config = qgetenv(kConfigVariable);
    if (config.isEmpty()) return false;
    // The shared main gave this process a fresh home; read the first run's settings and data instead.
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_DATA_HOME", qgetenv(kDataVariable));
    return true;
}

int runSecondRun() {
    // The child reads the settings from disk, so a value still held in memory here would be
    // missing there.
    platform::UserDefaults::shared().flush();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kConfigVariable, platform::Paths::configHome());
    environment.insert(kDataVariable, platform::Paths::dataHome());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
    // False after 60 seconds, and also when the program could not be started.
    if (!process.waitForFinished(60000)) return -1;
    const QByteArray output = process.readAll();
    fputs(output.constData(), stderr);
    if (process.exitStatus() != QProcess::NormalExit) return -1;
    // A filter that matched nothing also exits with 0.
    if (process.exitCode() == 0 && !output.contains("[  PASSED  ] 1 test.")) return -1;
    return process.exitCode();
}

}  // namespace vantle::test
