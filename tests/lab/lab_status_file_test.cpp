/*
 * Checks the lab status from its inputs to the file on disk: which members the JSON has, how its
 * file is replaced and kept private, and what the writer stores from the live monitors. Inputs
 * become a document, writeTo puts it at a path and readFile parses it back. expectFormat holds the
 * format once, for made-up and live data alike. Most tests share LabStatusFile::path(), so they
 * begin by writing or clearing what is there and give the folder its write permission back when
 * they took it away.
 */
#include "battery/battery_monitor.h"
#include "lab/lab_status_file.h"
#include "lab/lab_status_writer.h"
#include "platform/own_file.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/file_bytes.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <limits>
#include <map>

namespace vantle {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

LabStatusFile::Inputs sampleInputs() {
    LabStatusFile::Inputs in;
    // The 700 ms are there to be dropped: updated_at is expected as 14:05:09Z, not rounded up to
    // 10.
    in.now = QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9, 700), Qt::UTC);
    in.cpu.cpuName = "Intel(R) Core(TM) i7";
    in.cpu.totalUsage = 12.5;
    in.cpu.temperature = 61;
    in.cpu.packagePowerWatts = 8.25;
    in.weather = ThermalWeatherKind::humid;
    in.budgetGoalWh = 25;
    return in;
}

// Uses EXPECT because googletest's ASSERT cannot return from a function with a result. After a
// failure the object comes back empty, so the caller's own checks fail as well.
QJsonObject readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// Every member the format has, each with its JSON type; the battery's two only with a battery.
void expectFormat(const QJsonObject& status, bool withBattery) {
    using T = QJsonValue::Type;
    // clang-format off
    std::map<QString, T> members{
        {"budget_goal_wh", T::Double},        {"budget_heat_minutes", T::Double}, {"budget_used_wh", T::Double},
        {"compile_farm_building", T::Bool},   {"compile_farm_cooldown", T::Bool}, {"cpu_name", T::String},
        {"cpu_percent", T::Double},           {"format", T::String},              {"meeting_cloak_active", T::Bool},
        {"package_watts", T::Double},         {"peer_name", T::String},           {"polite_peer_active", T::Bool},
        {"session_wh_est", T::Double},        {"temperature_c", T::Double},       {"thermal_state", T::String},
        {"top_cpu", T::Array},                {"updated_at", T::String},          {"version", T::String},
        {"weather", T::String},               {"weather_label", T::String},       {"whisper_on", T::Bool},
    };
    // clang-format on
    if (withBattery) {
        members["battery_percent"] = T::Double;
        members["on_ac"] = T::Bool;
    }
    // The count catches a member the map does not know, the loop one that is missing or of another
    // type. An absent member reads as undefined and a null has a type of its own, so neither
    // passes for a number. A new member needs both a map entry and a higher count.
    EXPECT_EQ(status.size(), withBattery ? 23 : 21);
    for (const auto& [key, type] : members) {
        EXPECT_EQ(status.value(key).type(), type) << key.toStdString();
    }
    EXPECT_EQ(status.value("format"), "kelvas-lab-status-v1");
    EXPECT_EQ(status.value("version"), "v1.5.8");
    EXPECT_TRUE(QDateTime::fromString(status.value("updated_at").toString(), Qt::ISODate).isValid());
    EXPECT_TRUE(status.value("updated_at").toString().endsWith('Z'));
    EXPECT_TRUE(QStringList({"NOMINAL", "FAIR", "SERIOUS", "CRITICAL", "UNKNOWN"})
                    .contains(status.value("thermal_state").toString()));
    EXPECT_TRUE(
        QStringList({"clear", "breezy", "humid", "heatwave", "storm"}).contains(status.value("weather").toString()));
    if (withBattery) {
        // JSON has a single number type, so being whole is tested by value.
        const double percent = status.value("battery_percent").toDouble();
        EXPECT_EQ(percent, std::trunc(percent)) << "an integer";
    }
    EXPECT_LE(status.value("top_cpu").toArray().size(), 5);
    for (const QJsonValue& process : status.value("top_cpu").toArray()) {
        const QJsonObject p = process.toObject();
        // QJsonObject returns its keys sorted, hence the alphabetical list.
        EXPECT_EQ(p.keys(), QStringList({"cpu", "name", "pid"}));
        EXPECT_TRUE(p.value("cpu").isDouble());
        EXPECT_TRUE(p.value("name").isString());
        EXPECT_EQ(p.value("pid").toDouble(), std::trunc(p.value("pid").toDouble())) << "an integer";
    }
}

TEST(LabStatusFile, TheDocumentHasEveryMemberAndTheBatterysOnlyWithABattery) {
    LabStatusFile::Inputs in = sampleInputs();
    QJsonObject status = LabStatusFile::document(in);
    expectFormat(status, false);
    EXPECT_EQ(status.value("updated_at"), "2026-03-01T14:05:09Z");
    EXPECT_EQ(status.value("weather_label"), "Humid");
    EXPECT_EQ(status.value("package_watts"), 8.25);
    EXPECT_EQ(status.value("top_cpu"), QJsonArray()) << "always present";

    // on_ac is true when either flag is set: a battery that charges counts as on mains even if
    // isOnAC is false.
    const struct {
        bool onAC;
        bool charging;
        bool shownOnAC;
    } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        in.battery.isPresent = true;
        in.battery.levelPercent = 87;
        in.battery.isOnAC = c.onAC;
        in.battery.isCharging = c.charging;
        status = LabStatusFile::document(in);
        expectFormat(status, true);
        EXPECT_EQ(status.value("battery_percent"), 87);
        EXPECT_EQ(status.value("on_ac"), c.shownOnAC);
    }
}

TEST(LabStatusFile, NumbersThatAreNoNumbersAreNullAndTheTopListIsCutAtFive) {
    LabStatusFile::Inputs in = sampleInputs();
    // JSON can express neither NaN nor infinity, so both become null while the member itself
    // stays, as readers expect it.
    in.cpu.temperature = nan;
    in.cpu.packagePowerWatts = std::numeric_limits<double>::infinity();
    // Seven processes, p0 to p6 with pids 100 to 106; the first five are kept in the order given,
    // so the last is p4 with pid 104.
    for (int i = 0; i < 7; ++i) in.topCPU.append(ProcessSnapshot{100 + i, QString("p%1").arg(i), 90.0 - i, 1});
    // An entry without a usable share keeps its place in the list.
    in.topCPU[1].cpuPercent = nan;
    // A state the format has no word for is written as UNKNOWN.
    in.cpu.thermalState = static_cast<platform::ThermalState>(7);
    const QJsonObject status = LabStatusFile::document(in);
    EXPECT_TRUE(status.value("temperature_c").isNull());
    EXPECT_TRUE(status.value("package_watts").isNull());
    EXPECT_EQ(status.value("thermal_state"), "UNKNOWN");
    const QJsonArray top = status.value("top_cpu").toArray();
    ASSERT_EQ(top.size(), 5);
    EXPECT_EQ(top.at(0).toObject().value("name"), "p0");
    EXPECT_TRUE(top.at(1).toObject().value("cpu").isNull());
    EXPECT_EQ(top.at(4).toObject().value("pid"), 104);

    // Such a document is still written, and parses.
    const QString path = LabStatusFile::path();
    ASSERT_TRUE(LabStatusFile::writeTo(path, status));
    EXPECT_TRUE(readFile(path).value("temperature_c").isNull());
}

// Root's power to write past file modes, dropped from this thread's effective
// set for the scope (the permitted set keeps it, so it comes back after).
class WithoutFileModeOverride {
public:
    WithoutFileModeOverride() {
        // If the sets cannot be read, m_dropped stays false and the destructor restores nothing.
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) return;
        // Version 3 of the interface spreads the capabilities over two 32-bit words, so both are
        // passed even though one changes.
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // Both capabilities have numbers below 32 and so sit in the first word. For an ordinary
        // user the bits are already clear and the call changes nothing.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutFileModeOverride() {
        if (m_dropped) ::syscall(SYS_capset, &m_header, m_saved);
    }

private:
    // Pid 0 means the calling thread. The code measured must therefore run on the thread that
    // holds this object.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

TEST(LabStatusFile, AFileThatCannotBeReplacedKeepsItsContent) {
    const QString path = LabStatusFile::path();
    ASSERT_TRUE(LabStatusFile::writeTo(path, LabStatusFile::document(sampleInputs())));
    const QString folder = QFileInfo(path).absolutePath();
    // Replacing a file takes write permission on its folder, so that is what is removed, not the
    // file's own.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    LabStatusFile::Inputs changed = sampleInputs();
    changed.cpu.cpuName = "changed";
    {
        // Without this, root would write despite the folder's mode and the refusal could not be
        // seen. The block ends the scope before the permissions are put back.
        const WithoutFileModeOverride asAUser;
        EXPECT_FALSE(LabStatusFile::writeTo(path, LabStatusFile::document(changed)));
    }
    // Later tests write into the same folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readFile(path).value("cpu_name"), "Intel(R) Core(TM) i7");
}

// It lists the top processes: the user's alone, whatever the umask.
TEST(LabStatusFile, TheFileAndItsFolderAreTheUsersAlone) {
    const QString path = LabStatusFile::path();
    const QString folder = QFileInfo(path).absolutePath();
    // With the folder gone, writeTo has to make it itself, so the mode checked below is the one it
    // sets.
    QDir(folder).removeRecursively();
    // A umask of 0 takes no bits away: 0700 and 0600 must come from the code. The result is kept
    // in a variable so that the umask is back before an ASSERT can leave the test.
    const mode_t before = ::umask(0);
    const bool written = LabStatusFile::writeTo(path, LabStatusFile::document(sampleInputs()));
    ::umask(before);
    ASSERT_TRUE(written);
    EXPECT_EQ(test::modeOf(folder), 0700u);
    EXPECT_EQ(test::modeOf(path), 0600u);

    // A folder others can write to is not written in.
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    // Having written here a moment ago does not help: the folder's mode is checked on every write,
    // and others' write permission refuses it.
    EXPECT_FALSE(LabStatusFile::writeTo(path, LabStatusFile::document(sampleInputs())));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

// Another program's file linked into our place never gets the status.
TEST(LabStatusFile, ALinkInItsPlaceIsReplacedAndItsTargetKept) {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("notes.txt");
    {
        // The inner block closes the file, so the text is on disk before the link is made.
        QFile notes(target);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("someone's notes");
    }
    const QString path = LabStatusFile::path();
    // QFile::link does not overwrite, so a status left by an earlier test would make it fail.
    QFile::remove(path);
    // Run alone, nothing has made the program's folder yet.
    ASSERT_TRUE(platform::OwnFile::makeFolder(QFileInfo(path).path(), 0700));
    ASSERT_TRUE(QFile::link(target, path));
    // Opening the path and writing would follow the link into the notes. Afterwards the path must
    // be a plain file holding the status, and the notes must read as before.
    ASSERT_TRUE(LabStatusFile::writeTo(path, LabStatusFile::document(sampleInputs())));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readFile(path).value("cpu_name"), "Intel(R) Core(TM) i7");
    QFile notes(target);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), "someone's notes");
}

TEST(LabStatusFile, AWriteIntoAFolderThatCannotBeMadeFails) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("Vantle"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    EXPECT_FALSE(
        LabStatusFile::writeTo(dir.filePath("Vantle/lab-status.json"), LabStatusFile::document(sampleInputs())));
    // The file in the way is left as it was, empty.
    EXPECT_EQ(QFileInfo(blocker.fileName()).size(), 0);
}

// The file as the program writes it on this machine, from the live monitors.
TEST(LabStatusFile, TheWriterWritesThisMachinesStatusInTheFormatOnceAtItsFirstStart) {
    // The writer is shared and writes at its first start, which can be seen just once per process;
    // a process of its own keeps other tests from using it up.
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus systemBus{test::PrivateBus::Kind::System};  // no daemon of this machine answers
    CPUMonitor::shared().start();
    ProcessMonitor::shared().start();
    // Both waits come before the writer starts. Its first document is the one examined, and
    // without a current list top_cpu would be empty.
    ASSERT_TRUE(test::spinUntil([] { return ProcessMonitor::shared().areListsCurrent(); }));
    ASSERT_TRUE(test::spinUntil([] { return CPUMonitor::shared().totalUsage() > 0; }));

    const QString path = LabStatusFile::path();
    QFile::remove(path);
    LabStatusWriter::shared().start();
    // Checked without spinning: start() has written the file by the time it returns.
    ASSERT_TRUE(QFile::exists(path));
    const QJsonObject status = readFile(path);
    // The same monitor the status draws on says whether the two battery members are due.
    expectFormat(status, BatteryMonitor::shared().isPresent());
    EXPECT_EQ(status.value("cpu_name"), CPUMonitor::shared().cpuName());
    EXPECT_FALSE(status.value("top_cpu").toArray().isEmpty()) << "this machine runs processes";
    EXPECT_TRUE(LabStatusWriter::shared().isStarted());

    // With the first file removed, a write by the second start would show as a new one.
    QFile::remove(path);
    LabStatusWriter::shared().start();
    EXPECT_FALSE(QFile::exists(path)) << "a second start writes nothing";

    // A stopped process monitor's list is no status of now.
    ProcessMonitor::shared().stop();
    // gather() reads the shared monitors afresh, so the stop just before shows at once; the member
    // stays, as an empty array.
    EXPECT_EQ(LabStatusFile::document(LabStatusFile::gather()).value("top_cpu"), QJsonArray());
    CPUMonitor::shared().stop();
}

}  // namespace
}  // namespace vantle
