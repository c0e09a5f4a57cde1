// The real program started on settings files that a hostile home hands it:
// what the user had is never written over, a change that cannot be saved is
// told, and nothing in the file crashes, hangs or swells the program.
#include "support/file_bytes.h"
#include "support/event_loop.h"
#include "support/fake_notification_server.h"
#include "support/own_process.h"
#include "support/private_bus.h"
#include "support/program_sandbox.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>

namespace vantle::test {
namespace {

// Each table row is a struct with a name, which names its test and stands
// for it in ctest's listing (PrintTo).
const auto caseName = [](const auto& info) { return std::string(info.param.name); };

// Tests compare this byte for byte with what is left on disk, so even a rewrite that keeps both
// values but changes the spacing counts as a loss.
const QByteArray kUserSettings = R"({"kelvas.dev.verboseLogging": true, "kelvas.mine": "kept"})";
// Written at every first launch, so its presence shows the program has saved.
const QString kLaunchWrite = QStringLiteral("kelvas.uiStyle.useLegacyDefault.152");

// The settings file once the program has saved into it, as an object; empty before.
QJsonObject savedSettings(const QString& path) {
    // Polled while the original may still be at the path, so nothing that could block or never end
    // may be opened: isFile() turns away the FIFO and the link to /dev/zero, and isSymLink() also
    // refuses a link to a regular file.
    if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink()) return {};
    // Text that does not parse gives a null document, whose object() is empty, so callers that
    // poll simply try again.
    return QJsonDocument::fromJson(readFile(path)).object();
}

class ProgramSettingsFile : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the bodies need no platform
    // check of their own.
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
    }

    // Stops early when the program ends, rather than sitting out the 20 seconds. The key is
    // therefore looked up once more after the wait: a program that ended without saving gives
    // false, one that saved first gives true.
    bool waitForLaunchWrite(QProcess& program) {
        return spinUntil(
                   [&] {
                       return savedSettings(sandbox.settingsPath()).contains(kLaunchWrite) ||
                              program.state() == QProcess::NotRunning;
                   },
                   20000) &&
               savedSettings(sandbox.settingsPath()).contains(kLaunchWrite);
    }

    QStringList setAsideNames() const {
        // QDir::System is needed for the FIFO and the link to a device; QDir::AllEntries alone
        // would leave them out and the set-aside entry would seem to be missing.
        return QDir(sandbox.configFolder()).entryList({"defaults.json.unreadable-*"}, QDir::AllEntries | QDir::System);
    }

    ProgramSandbox sandbox;
};

// One kind of file at the settings path, with the check that recognises it after it has been
// moved. The check gets the new path, so it must judge by content or file type, not by name.
struct UnreadableFile {
    const char* name;
    // Puts it at the settings path.
    std::function<void(const QString& path)> make;
    // Whether what was set aside is what `make` put there.
    std::function<bool(const QString& setAside)> isTheOriginal;
};

void PrintTo(const UnreadableFile& row, std::ostream* out) { *out << row.name; }

class AnUnreadableSettingsFile : public ProgramSettingsFile, public ::testing::WithParamInterface<UnreadableFile> {};

// Occupies the timestamped names the program might choose, plants the original, starts the
// program, then finds the one name that is new. This shows both that the original survived and
// that no earlier set-aside file was replaced.
TEST_P(AnUnreadableSettingsFile, IsSetAsideUntouchedBeforeAnythingIsWritten) {
    // Names that an earlier launch might have used for the minute to come.
    QStringList taken;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Covers 63 seconds: begun at 12:00:00, the names run from 11:59:58 to 12:01:00. The launch is
    // waited for at most 20 seconds, well inside that span. Each file holds its own name, so a
    // replaced one can be told by its content.
    for (int second = -2; second <= 60; ++second) {
        const QString name = "defaults.json.unreadable-" + now.addSecs(second).toString("yyyyMMdd-hhmmss");
        QFile earlier(sandbox.configFolder() + "/" + name);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(name.toUtf8());
        taken.append(name);
    }
    // QFile::link and mkfifo both fail on a path that exists, so the path is cleared before the
    // row makes its file.
    QFile::remove(sandbox.settingsPath());
    GetParam().make(sandbox.settingsPath());

    QProcess program;
    sandbox.start(program);
    ASSERT_TRUE(waitForLaunchWrite(program)) << program.readAllStandardError().constData();
    EXPECT_EQ(program.state(), QProcess::Running);

    // Taking away the 63 planted names leaves what the program added: 64 entries must shrink to
    // exactly one. A planted name that is gone fails at removeOne.
    QStringList added = setAsideNames();
    for (const QString& name : taken) {
        EXPECT_TRUE(added.removeOne(name)) << qPrintable(name);
        EXPECT_EQ(readFile(sandbox.configFolder() + "/" + name), name.toUtf8()) << "written over";
    }
    ASSERT_EQ(added.size(), 1) << qPrintable(added.join(' '));
    const QString aside = sandbox.configFolder() + "/" + added.first();
    EXPECT_TRUE(GetParam().isTheOriginal(aside));
    EXPECT_TRUE(program.readAllStandardError().contains("kept as " + aside.toUtf8()));
}

bool holdsTheUserSettings(const QString& path) { return readFile(path) == kUserSettings; }

INSTANTIATE_TEST_SUITE_P(
    Cases, AnUnreadableSettingsFile,
    ::testing::Values(
        UnreadableFile{"WriteOnly",
                       [](const QString& path) {
                           // The descriptor is opened before the mode changes, so it can still
                           // write what is buffered when the QFile is destroyed at the end of the
                           // lambda, before the program starts.
                           QFile file(path);
                           file.open(QIODevice::WriteOnly);
                           file.write(kUserSettings);
                           file.setPermissions(QFileDevice::WriteOwner);
                       },
                       holdsTheUserSettings},
        UnreadableFile{"NotJsonWithItsSetAsideNamesTaken",
                       [](const QString& path) {
                           QFile file(path);
                           file.open(QIODevice::WriteOnly);
                           file.write("{ not json");
                       },
                       [](const QString& aside) { return readFile(aside) == "{ not json"; }},
        UnreadableFile{"LinkToDevZero", [](const QString& path) { QFile::link("/dev/zero", path); },
                       [](const QString& aside) { return QFileInfo(aside).symLinkTarget() == "/dev/zero"; }},
        UnreadableFile{"Fifo", [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); },
                       [](const QString& aside) {
                           // lstat looks at the entry itself without opening it; opening a FIFO
                           // for reading would block until a writer came.
                           struct stat info {};
                           return ::lstat(QFile::encodeName(aside).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
                       }}),
    caseName);

// The two permissions are varied separately because they stop different things: the file's mode
// governs reading and writing its content, the folder's governs creating, renaming and removing
// entries.
struct UnsavableSettings {
    const char* name;
    bool readableFile;
    bool writableFolder;
};

void PrintTo(const UnsavableSettings& row, std::ostream* out) { *out << row.name; }

class SettingsThatCannotBeSaved : public ProgramSettingsFile, public ::testing::WithParamInterface<UnsavableSettings> {
protected:
    // This hides the base SetUp, which must be called by hand or the platform check is lost.
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        ProgramSettingsFile::SetUp();
    }
};

// Gives the program a private session bus with a fake notification server, takes permissions away,
// and provokes at least two failed saves. One banner against several failures is what proves
// "once".
TEST_P(SettingsThatCannotBeSaved, AreAnnouncedOnceAndTheFileStaysAsItWas) {
    PrivateBus bus(PrivateBus::Kind::Session);
    ASSERT_TRUE(bus.isRunning());
    FakeNotificationServer server(bus.address());
    ASSERT_TRUE(server.isRegistered());
    sandbox.environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());

    sandbox.writeSettings(kUserSettings);
    // In the ReadOnlyFile row the folder stays writable, so the file system would still allow a
    // rename over the file. Only the program's own restraint keeps the content, which the
    // comparison at the end checks.
    QFile::setPermissions(sandbox.settingsPath(),
                          GetParam().readableFile ? QFileDevice::ReadOwner : QFileDevice::WriteOwner);
    if (!GetParam().writableFolder) {
        // Done after the settings are written, since a file cannot be created in a folder without
        // write permission. The execute bit stays so that paths inside can still be reached.
        QFile::setPermissions(sandbox.configFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    QProcess program;
    QByteArray errors;
    // Each read drains the pipe, so the output is gathered in errors and counted as a whole: one
    // message in the first poll and one in a later poll give 2, not 1 twice.
    const auto failedWrites = [&] {
        errors += program.readAllStandardError();
        return errors.count("defaults: cannot write");
    };
    sandbox.start(program);
    ASSERT_TRUE(spinUntil([&] { return !server.received().isEmpty(); }, 20000)) << errors.constData();
    const FakeNotificationServer::Notification banner = server.received().first();
    EXPECT_EQ(banner.summary, "Vantle cannot save its settings");
    // Only the start is compared: the folder with the home written as "~". The reason after the
    // colon is left open.
    EXPECT_TRUE(banner.body.startsWith("~/config/Vantle: ")) << qPrintable(banner.body);

    // A second launch opens the main window, whose frame is saved in vain too.
    EXPECT_EQ(sandbox.launchAgain(), 0);
    EXPECT_TRUE(spinUntil([&] { return failedWrites() >= 2; }, 20000)) << errors.constData();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitCode(), 0);
    // The server has handled all the program sent before it answers this.
    QDBusConnection::connectToBus(bus.address(), "settings-test")
        .call(QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                             "org.freedesktop.Notifications", "GetCapabilities"));
    EXPECT_EQ(server.received().size(), 1);

    // Entries cannot be removed from a folder without write permission, so it is given back once
    // the program has ended.
    QFile::setPermissions(sandbox.configFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readFile(sandbox.settingsPath()), kUserSettings);
    EXPECT_TRUE(setAsideNames().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsThatCannotBeSaved,
                         ::testing::Values(UnsavableSettings{"ReadOnlyFolder", true, false},
                                           UnsavableSettings{"ReadOnlyFile", true, true},
                                           UnsavableSettings{"WriteOnlyFileInAReadOnlyFolder", false, false}),
                         caseName);

struct LargeValue {
    const char* name;
    QJsonValue value;
};

void PrintTo(const LargeValue& row, std::ostream* out) { *out << row.name; }

// Each chain is depth arrays deep, the innermost empty: depth 3 starts from [], wraps it twice and
// gives [[[]]]. With 25 chains of 1000, the outer array and the settings object bring the nesting
// to 1002, within the 1024 levels Qt's parser accepts.
QJsonArray nestedArrays(int chains, int depth) {
    QJsonArray all;
    for (int chain = 0; chain < chains; ++chain) {
        QJsonArray nested;
        for (int level = 1; level < depth; ++level) nested = QJsonArray{nested};
        all.append(nested);
    }
    return all;
}

class AnAcceptedValue : public ProgramSettingsFile, public ::testing::WithParamInterface<LargeValue> {};

TEST_P(AnAcceptedValue, TakesNoMoreRoomWhenTheProgramSavesIt) {
    // Compact text is the baseline, so that added whitespace shows as growth.
    const QByteArray original =
        QJsonDocument(QJsonObject{{"kelvas.large", GetParam().value}}).toJson(QJsonDocument::Compact);
    sandbox.writeSettings(original);

    QProcess program;
    sandbox.start(program);
    ASSERT_TRUE(waitForLaunchWrite(program)) << program.readAllStandardError().constData();
    // Leaves room for the program's own keys but not for indentation. The flat list is about
    // 40,000 bytes compact, which allows about 84,000; with each zero on its own indented line it
    // would take about 220,000. For the deep chains, whose indentation grows with every level, it
    // would be about 100 million.
    EXPECT_LE(QFileInfo(sandbox.settingsPath()).size(), 2 * original.size() + 4096);
    EXPECT_EQ(savedSettings(sandbox.settingsPath()).value("kelvas.large"), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnAcceptedValue,
                         ::testing::Values(LargeValue{"DeeplyNested", nestedArrays(25, 1000)},
                                           LargeValue{"LongFlatList",
                                                      QJsonArray::fromVariantList(QVariantList(20000, QVariant(0)))}),
                         caseName);

struct SlotList {
    const char* name;
    QStringList slots;
};

void PrintTo(const SlotList& row, std::ostream* out) { *out << row.name; }

// Repeats the whole sequence, keeping its order: {"cpu", "temp"} twice gives cpu, temp, cpu, temp.
QStringList repeated(const QStringList& names, int times) {
    QStringList list;
    for (int i = 0; i < times; ++i) list += names;
    return list;
}

class AStoredSlotList : public ProgramSettingsFile, public ::testing::WithParamInterface<SlotList> {};

// Stores an absurdly long slot list, then tells the program's windows apart by height alone to
// find the strip and check that it did not outgrow the screen.
TEST_P(AStoredSlotList, LeavesTheStatusStripOnTheScreen) {
    sandbox.writeSettings(
        QJsonDocument(QJsonObject{{"kelvas.dev.verboseLogging", true},
                                  {"kelvas.firstLaunchTipsSeen", true},
                                  {"kelvas.menuBarSlots", QJsonArray::fromStringList(GetParam().slots)}})
            .toJson());
    QProcess program;
    ASSERT_TRUE(sandbox.startAndWaitForLaunch(program)) << program.readAllStandardError().constData();
    // Once the main window a second launch asks for is up, the launch with its strip is done.
    EXPECT_EQ(sandbox.launchAgain(), 0);
    QRect strip;
    ASSERT_TRUE(spinUntil(
        [&] {
            // The strip is kept from one poll to the next, while mainWindow is worked out afresh,
            // so the wait ends only when the main window is up in that very pass. Frames from 60
            // to 599 high count as neither.
            const QList<QRect> frames = windowsOf(program.processId());
            bool mainWindow = false;
            for (const QRect& frame : frames) {
                // No tray and no StatusNotifier watcher here: the item is the strip at the top right.
                if (frame.height() < 60) strip = frame;
                mainWindow = mainWindow || frame.height() >= 600;
            }
            return mainWindow && !strip.isNull();
        },
        20000))
        << "no status strip or main window";
    // contains() wants the whole rectangle inside, so a strip that runs over any edge fails even
    // if most of it can be seen.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(strip))
        << strip.x() << "," << strip.y() << " " << strip.width() << "x" << strip.height();
}

// Both rows store 20,000 entries, the second as 8 names times 2500, so one tests sheer repetition
// and the other repetition across different slots.
INSTANTIATE_TEST_SUITE_P(
    Cases, AStoredSlotList,
    ::testing::Values(SlotList{"OneSlotTwentyThousandTimes", repeated({"cpu"}, 20000)},
                      SlotList{
                          "EverySlotOverAndOver",
                          repeated({"cpu", "temp", "ram", "power", "network", "battery", "btc", "weather"}, 2500)}),
    caseName);

}  // namespace
}  // namespace vantle::test
