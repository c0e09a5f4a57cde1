/*
 * Follows a snapshot card from its JSON form through the file it is written to, up to its export
 * to the file manager and clipboard. sample() supplies the card, and the strict reader fromJson
 * doubles as the check on what was written. writeCard takes its folder and time from the test, so
 * file names are predictable. exportAndShare chooses both itself and reports through a callback,
 * so its test waits in the event loop.
 */
#include "lab/kelvas_snapshot_card.h"

#include "support/event_loop.h"
#include "support/fake_file_manager.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace vantle {
namespace {

// Leaves batteryPercent unset, the one member a card may lack.
KelvasCardPayload sample() {
    KelvasCardPayload card;
    card.version = QStringLiteral("v1.5.8");
    card.host = QStringLiteral("Studio Mac");
    card.exportedAt = QStringLiteral("2026-03-01T14:05:09Z");
    card.cpuName = QStringLiteral("Intel(R) Core(TM) i7");
    card.temperature = 63.5;
    card.cpuPercent = 37.4;
    card.packageWatts = 12.25;
    card.weather = QStringLiteral("Humid");
    card.thermalState = QStringLiteral("NOMINAL");
    card.topProcesses = {QStringLiteral("clang 153%")};
    return card;
}

// lstat reports on a link itself, not its target, and the mask keeps the setuid, setgid and sticky
// bits, so an unexpected one fails the comparison. A missing path gives 0, which matches none of
// the expected modes.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(SnapshotCard, JsonLeavesOutAnAbsentBatteryAndReadsBackWhole) {
    KelvasCardPayload card = sample();
    const QJsonObject object = QJsonDocument::fromJson(card.toJson()).object();
    EXPECT_FALSE(object.contains(QStringLiteral("batteryPercent")));
    EXPECT_EQ(object.value(QStringLiteral("format")).toString(), u"kelvascard-v1");
    EXPECT_EQ(object.value(QStringLiteral("notes")).toString(),
              u"Local Vantle snapshot — share it as a file. No cloud.");
    // The ten members sample() fills, plus format and notes.
    EXPECT_EQ(object.size(), 12);
    EXPECT_EQ(KelvasCardPayload::fromJson(card.toJson()), card);
    card.batteryPercent = 80;
    EXPECT_EQ(QJsonDocument::fromJson(card.toJson()).object().value(QStringLiteral("batteryPercent")), 80);
    EXPECT_EQ(KelvasCardPayload::fromJson(card.toJson()), card);
}

TEST(SnapshotCard, ReadingRefusesACardWithAMemberMissingOrOfAnotherType) {
    const QJsonObject whole = QJsonDocument::fromJson(sample().toJson()).object();
    // Every member is required, format and notes included. As none of them is a boolean, true
    // serves as the wrong type for each.
    for (const QString& key : whole.keys()) {
        QJsonObject without = whole;
        without.remove(key);
        EXPECT_FALSE(KelvasCardPayload::fromJson(QJsonDocument(without).toJson())) << key.toStdString();
        QJsonObject wrong = whole;
        wrong.insert(key, QJsonValue(true));
        EXPECT_FALSE(KelvasCardPayload::fromJson(QJsonDocument(wrong).toJson())) << key.toStdString();
    }
    // The battery may be absent, but a bad one refuses the whole card instead of being dropped: a
    // fraction, a string, and a whole number far beyond 32 bits.
    for (const QJsonValue& battery : {QJsonValue(80.5), QJsonValue(QStringLiteral("80")), QJsonValue(1e12)}) {
        QJsonObject object = whole;
        object.insert(QStringLiteral("batteryPercent"), battery);
        EXPECT_FALSE(KelvasCardPayload::fromJson(QJsonDocument(object).toJson()));
    }
    // An array instead of an object, then an object cut off.
    EXPECT_FALSE(KelvasCardPayload::fromJson("[]"));
    EXPECT_FALSE(KelvasCardPayload::fromJson("{"));
}

TEST(SnapshotCard, FileNamesCarryASafeHostOfAtMost64Characters) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1772373909, Qt::UTC);
    // Each character that is not kept becomes one hyphen, so two blanks give two hyphens. Slashes
    // go, which leaves "../../etc/passwd" without a path separator, while dots, underscores and
    // letters such as ö stay. A host of 80 characters is cut to 64; the digits after it are the
    // export second.
    const struct {
        QString host;
        QString name;
    } cases[] = {
        {QStringLiteral("Studio Mac"), QStringLiteral("Vantle-Studio-Mac-1772373909.kelvascard")},
        {QStringLiteral("a  b"), QStringLiteral("Vantle-a--b-1772373909.kelvascard")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("Vantle-..-..-etc-passwd-1772373909.kelvascard")},
        {QStringLiteral("Jörg's\tbox_1"), QStringLiteral("Vantle-Jörg-s-box_1-1772373909.kelvascard")},
        {QString(80, QLatin1Char('x')),
         QStringLiteral("Vantle-") + QString(64, QLatin1Char('x')) + QStringLiteral("-1772373909.kelvascard")},
    };
    for (const auto& c : cases) EXPECT_EQ(KelvasSnapshotCard::fileName(c.host, now), c.name) << c.host.toStdString();
}

TEST(SnapshotCard, WritesAPrivateFileReplacingOneOfTheSameSecond) {
    QTemporaryDir root;
    // The folder does not exist yet: writeCard makes it, and its mode is checked along with the
    // file's.
    const QString folder = root.path() + QStringLiteral("/cards");
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1772373909, Qt::UTC);
    KelvasCardPayload card = sample();
    const auto first = KelvasSnapshotCard::writeCard(card, folder, now);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_EQ(first.path, folder + QStringLiteral("/Vantle-Studio-Mac-1772373909.kelvascard"));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(first.path), 0600u);
    card.cpuPercent = 99;
    // Same host and same second give the same name, so the second card takes the first one's
    // place, and the folder still lists one file.
    const auto second = KelvasSnapshotCard::writeCard(card, folder, now);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.path, first.path);
    QFile file(first.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(KelvasCardPayload::fromJson(file.readAll())->cpuPercent, 99);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

TEST(SnapshotCard, AFailedWriteIsReportedWithNoFile) {
    QTemporaryDir root;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A file where the folder should be, and a folder we may not write into.
    QFile blocker(root.path() + QStringLiteral("/cards"));
    // Opening it for writing creates the file that stands in the folder's way.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const QString locked = root.path() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // Owner may read and enter, but not create anything inside.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0500), 0);
    const bool root_user = ::geteuid() == 0;  // root writes anyway
    for (const QString& folder : {blocker.fileName(), QString()}) {
        const auto written = KelvasSnapshotCard::writeCard(sample(), folder, now);
        // A failure carries no path, so a caller cannot pass on the name of a file that was not
        // written.
        EXPECT_FALSE(written.ok()) << folder.toStdString();
        EXPECT_TRUE(written.path.isEmpty());
    }
    if (!root_user) {
        const auto written = KelvasSnapshotCard::writeCard(sample(), locked, now);
        EXPECT_FALSE(written.ok());
        // Not even a partly written file stays behind.
        EXPECT_TRUE(QDir(locked).isEmpty());
    }
}

TEST(SnapshotCard, ExportShowsTheFileInTheFileManagerWithItsPathOnTheClipboard) {
    // Qt keeps the first session bus connection: the file manager must be on it.
    VANTLE_RUN_IN_OWN_PROCESS();
    // The bus has to run, and the file manager be registered on it, before the export makes its
    // first session bus call.
    test::PrivateBus bus(test::PrivateBus::Kind::Session);
    ASSERT_TRUE(bus.isRunning());
    test::FakeFileManager fileManager(bus.address());
    ASSERT_TRUE(fileManager.isRegistered());
    // Empty until the callback fills it by reference; the spin below waits for that. The context
    // is declared after it and so destroyed before it.
    std::optional<KelvasSnapshotCard::Written> exported;
    QObject context;
    KelvasSnapshotCard::exportAndShare(&context, [&](const KelvasSnapshotCard::Written& done) { exported = done; });
    ASSERT_TRUE(test::spinUntil([&] { return exported.has_value(); }));
    const KelvasSnapshotCard::Written written = *exported;
    ASSERT_TRUE(written.ok()) << written.error.toStdString();
    EXPECT_TRUE(written.path.startsWith(KelvasSnapshotCard::folder() + QLatin1Char('/')));
    EXPECT_EQ(modeOf(KelvasSnapshotCard::folder()), 0700u);
    EXPECT_EQ(modeOf(written.path), 0600u);
    QFile file(written.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto card = KelvasCardPayload::fromJson(file.readAll());
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->host.isEmpty());
    EXPECT_EQ(card->version, u"v1.5.8");
    EXPECT_TRUE(QDateTime::fromString(card->exportedAt, Qt::ISODate).isValid());
    // The request reaches the file manager over the bus, which may be later than the callback, so
    // it needs a wait of its own.
    ASSERT_TRUE(test::spinUntil([&] { return !fileManager.shownItems.isEmpty(); }));
    EXPECT_EQ(fileManager.shownItems, QStringList{QUrl::fromLocalFile(written.path).toString()});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), written.path);
    // This card lies in the program's own folder, not in a temporary one that cleans up after
    // itself.
    QFile::remove(written.path);
}

}  // namespace
}  // namespace vantle
