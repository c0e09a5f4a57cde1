#pragma once

#include "battery/battery_monitor.h"
#include "support/build_paths.h"
#include "support/defaults_sandbox.h"
#include "support/file_bytes.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vantle::test {

inline QString batteryFixture(const QString& relative) { return fixturesDir() + "/battery/" + relative; }

inline QString toolFixtureText(const QString& name) {
    return QString::fromUtf8(readFile(batteryFixture("tools/" + name)));
}

inline QString sysfsFixture(const QString& machine) { return batteryFixture("sysfs/" + machine); }

// A folder standing in for "/" where the command-line tools live: each one a
// small executable script, run for real through the process runner.
class FakeTools {
public:
    QString root() const { return m_dir.path(); }

    void install(const QString& absolutePath, const QByteArray& script) {
        const QString path = m_dir.path() + absolutePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(script);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A tool that prints a fixture's text and exits with the given status.
    void printing(const QString& absolutePath, const QString& fixture, int exitStatus = 0) {
        install(absolutePath, QStringLiteral("#!/bin/sh\ncat '%1'\nexit %2\n")
                                  .arg(batteryFixture("tools/" + fixture))
                                  .arg(exitStatus)
                                  .toUtf8());
    }

private:
    QTemporaryDir m_dir;
};

// Every battery test runs with empty system and session buses of its own, so
// no real UPower joins the fixtures and no banner reaches the real desktop.
class BatteryTest : public DefaultsSandbox {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
        m_systemBus = std::make_unique<PrivateBus>(PrivateBus::Kind::System);
        m_sessionBus = std::make_unique<PrivateBus>(PrivateBus::Kind::Session);
        ASSERT_TRUE(m_systemBus->isRunning());
        ASSERT_TRUE(m_sessionBus->isRunning());
    }

    const PrivateBus& systemBus() const { return *m_systemBus; }
    const PrivateBus& sessionBus() const { return *m_sessionBus; }

    // A monitor over a fixture tree, with no tools at all unless given some.
    std::unique_ptr<BatteryMonitor> monitorOn(const QString& sysfsRoot, const QString& toolRoot = QString()) {
        BatteryMonitor::Sources sources;
        sources.sysfsRoot = sysfsRoot;
        sources.toolRoot = toolRoot.isEmpty() ? m_noTools.path() : toolRoot;
        sources.toolTimeoutMs = 2000;
        return std::make_unique<BatteryMonitor>(sources);
    }

private:
    std::unique_ptr<PrivateBus> m_systemBus;
    std::unique_ptr<PrivateBus> m_sessionBus;
    QTemporaryDir m_noTools;
};

inline BatteryMonitor::TimePoint at(double seconds) {
    return BatteryMonitor::TimePoint(std::chrono::milliseconds(1'700'000'000'000LL + qint64(seconds * 1000)));
}

}  // namespace vantle::test
