/*
 * Drives the shared DeveloperModeStore through its setters and checks the value read back, the
 * stored key, the change signal and the lines in the log file. Log writes are queued, so a test
 * calls flushLog() before it reads the file. The store outlives the tests, which is why the
 * fixture removes the logs folder before a test and restores fresh settings after it. What
 * survives a restart is checked by running the same test body in a second process.
 */
#include "settings/developer_mode_store.h"

#include "support/defaults_sandbox.h"
#include "support/file_bytes.h"
#include "support/fresh_settings.h"
#include "support/second_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Cuts 22 characters from the front of a line: 20 of time stamp and two spaces, so
// "2024-03-05T07:08:09Z  [app] x" becomes "[app] x". Call flushLog() first, or queued lines may be
// missing.
QStringList logLines() {
    QStringList lines;
    // Drop the time stamp: "yyyy-MM-ddTHH:mm:ssZ  ".
    for (const QString& line :
         QString::fromUtf8(test::readFile(DeveloperModeStore::logFileURL())).split('\n', Qt::SkipEmptyParts))
        lines << line.mid(22);
    return lines;
}

class DeveloperSwitches : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        DefaultsSandbox::SetUp();
        // The tests compare the whole log, so lines left by an earlier test would make them fail.
        QDir(DeveloperModeStore::logsDirectory()).removeRecursively();
    }
    void TearDown() override {
        // Runs while the sandbox is still in place; switches left on in the shared store would
        // carry over to the next test.
        test::restoreFreshSettings();
        DefaultsSandbox::TearDown();
    }
};

TEST_F(DeveloperSwitches, EveryAssignmentWritesItsKeyAndNotifies) {
    auto& store = DeveloperModeStore::shared();
    // Member pointers let one loop put the four switches through the same steps.
    struct Case {
        const char* key;
        void (DeveloperModeStore::*set)(bool);
        bool (DeveloperModeStore::*get)() const;
        void (DeveloperModeStore::*changed)();
    };
    const Case cases[] = {
        {"kelvas.developerModeEnabled", &DeveloperModeStore::setIsEnabled, &DeveloperModeStore::isEnabled,
         &DeveloperModeStore::isEnabledChanged},
        {"kelvas.dev.verboseLogging", &DeveloperModeStore::setVerboseLogging, &DeveloperModeStore::verboseLogging,
         &DeveloperModeStore::verboseLoggingChanged},
        {"kelvas.dev.showRawSensors", &DeveloperModeStore::setShowRawSensors, &DeveloperModeStore::showRawSensors,
         &DeveloperModeStore::showRawSensorsChanged},
        {"kelvas.dev.forceHighSample", &DeveloperModeStore::setForceHighSampleRate,
         &DeveloperModeStore::forceHighSampleRate, &DeveloperModeStore::forceHighSampleRateChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QSignalSpy spy(&store, c.changed);
        (store.*c.set)(true);
        EXPECT_TRUE((store.*c.get)());
        EXPECT_EQ(defaults().boolValue(c.key), true);
        // The same value again still writes and notifies.
        defaults().remove(c.key);
        (store.*c.set)(true);
        // The key was removed behind the store's back, so only a real write can bring it back.
        EXPECT_EQ(defaults().boolValue(c.key), true);
        (store.*c.set)(false);
        EXPECT_EQ(defaults().boolValue(c.key), false);
        // Three assignments, true, true and false, give three signals; the second counts although
        // the value did not change.
        EXPECT_EQ(spy.count(), 3);
    }
}

// Switching off again before the flush neither loses the queued line nor adds one of its own.
TEST_F(DeveloperSwitches, EnableLoggingWritesOneLineWhenTurnedOn) {
    auto& store = DeveloperModeStore::shared();
    store.setVerboseLogging(true);
    store.setVerboseLogging(false);
    store.flushLog();
    EXPECT_EQ(logLines(), QStringList({"[lifecycle] Enable Logging turned on"}));
}

TEST_F(DeveloperSwitches, LoggingNeedsNoDeveloperMode) {
    auto& store = DeveloperModeStore::shared();
    store.setIsEnabled(false);
    store.setVerboseLogging(true);
    store.log("still written", "app");
    store.flushLog();
    // Index 0 holds the line about logging being turned on. value() gives an empty string when the
    // index is out of range, so a missing line fails the check instead of crashing.
    EXPECT_EQ(logLines().value(1), "[app] still written");
}

TEST_F(DeveloperSwitches, ForcedSampleRateIsLoggedOnEveryAssignment) {
    auto& store = DeveloperModeStore::shared();
    // Assigned while logging is still off, so it has no line in the list expected below.
    store.setForceHighSampleRate(false);
    store.setVerboseLogging(true);
    store.setForceHighSampleRate(true);
    // The current value again: written and logged again.
    defaults().remove("kelvas.dev.forceHighSample");
    store.setForceHighSampleRate(true);
    EXPECT_EQ(defaults().boolValue("kelvas.dev.forceHighSample"), true);
    store.setForceHighSampleRate(false);
    store.flushLog();
    EXPECT_EQ(logLines(), QStringList({"[lifecycle] Enable Logging turned on", "[monitor] forceHighSampleRate=true",
                                       "[monitor] forceHighSampleRate=true", "[monitor] forceHighSampleRate=false"}));
}

// Links in the logs folder are replaced, never written through: not the log's,
// nor, when the note is missing, a dangling one where the note goes.
TEST_F(DeveloperSwitches, TheLogReplacesLinksInItsFolder) {
    auto& store = DeveloperModeStore::shared();
    QTemporaryDir elsewhere;
    const QString theirs = elsewhere.filePath("theirs.txt");
    // This file stands for somebody else's data: a log that followed the link would append to it.
    test::writeFile(theirs, "theirs\n");
    ASSERT_TRUE(QDir().mkpath(DeveloperModeStore::logsDirectory()));
    ASSERT_TRUE(QFile::link(theirs, DeveloperModeStore::logFileURL()));
    const QString note = DeveloperModeStore::logsDirectory() + "/verbose.log";
    // The target does not exist, so writing through this link would create "made-by-us" in the
    // other folder.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("made-by-us"), note));

    store.setVerboseLogging(true);
    store.flushLog();
    EXPECT_EQ(test::readFile(theirs), "theirs\n");
    EXPECT_FALSE(QFileInfo(DeveloperModeStore::logFileURL()).isSymLink());
    EXPECT_EQ(logLines(), QStringList({"[lifecycle] Enable Logging turned on"}));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("made-by-us")));
    EXPECT_FALSE(QFileInfo(note).isSymLink());
    EXPECT_TRUE(test::readFile(note).startsWith("Vantle logging moved"));
}

using DeveloperSwitchesAcrossRestart = test::AcrossRestart;

// The first process takes the lower part and stores the values; the process it starts takes the
// branch and reads them back.
TEST_F(DeveloperSwitchesAcrossRestart, ReadBackAsStored) {
    if (test::isSecondRun()) {
        auto& store = DeveloperModeStore::shared();
        EXPECT_TRUE(store.isEnabled());
        // The one switch the first run leaves alone, so it must still be off although the other
        // three were stored as on.
        EXPECT_FALSE(store.verboseLogging());
        EXPECT_TRUE(store.showRawSensors());
        EXPECT_TRUE(store.forceHighSampleRate());
        return;
    }
    auto& store = DeveloperModeStore::shared();
    // A fresh installation has every switch off.
    EXPECT_FALSE(store.isEnabled());
    EXPECT_FALSE(store.verboseLogging());
    EXPECT_FALSE(store.showRawSensors());
    EXPECT_FALSE(store.forceHighSampleRate());
    store.setIsEnabled(true);
    store.setShowRawSensors(true);
    store.setForceHighSampleRate(true);
    // Has to follow the setters, because the second process reads what they stored. Failures there
    // reach this run through the result.
    EXPECT_EQ(test::runSecondRun(), 0);
}

}  // namespace
}  // namespace vantle
