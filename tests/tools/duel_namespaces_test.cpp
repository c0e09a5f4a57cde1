#include "support/build_paths.h"
#include "support/file_bytes.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// What a peer printed: the values after each leading word; value() is the last.
QMultiMap<QString, QString> peerOutput(const QString& path) {
    QMultiMap<QString, QString> values;
    for (const QString& line : QString::fromUtf8(test::readFile(path)).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype space = line.indexOf(' ');
        values.insert(space < 0 ? line : line.left(space), space < 0 ? QString() : line.mid(space + 1));
    }
    return values;
}

// Two computers on one link: each namespace has its own avahi-daemon, so the
// joiner finds the host only through mDNS over the veth pair, among decoy
// rooms, and joins while 200 more addresses of its network flood the host
// with silent calls.
// A second link between them carries public addresses, for a caller from
// outside.
TEST(DuelNamespaces, TwoPeersFindEachOtherByCodeRaceAndAgree) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QProcess script;
    script.setProcessChannelMode(QProcess::SeparateChannels);
    // How long the join takes under the flood is bench/duel_flood.sh's to
    // measure; here its limit and the script's are failsafes only. A flood
    // faster than the host can take calls fills the system's queue of them
    // whatever the program does, and a sanitized host on a busy core takes a
    // few hundred a second: this one it keeps up with, and it still holds
    // more silent callers at once than the host has places.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DUEL_JOIN_LIMIT_MS", "60000");
    environment.insert("DUEL_FLOOD_RATE", "250");
    script.setProcessEnvironment(environment);
    script.start(test::supportDir() + "/duel_namespaces.sh", {test::duelPeerPath(), work.path()});
    ASSERT_TRUE(script.waitForStarted());
    ASSERT_TRUE(script.waitForFinished(280'000));
    const QString errors = QString::fromUtf8(script.readAllStandardError());
    if (script.exitCode() == 77) GTEST_SKIP() << errors.toStdString();
    ASSERT_EQ(script.exitCode(), 0) << errors.toStdString();

    const auto host = peerOutput(work.path() + "/a.out");
    const auto wrong = peerOutput(work.path() + "/b-wrong.out");
    const auto joiner = peerOutput(work.path() + "/b.out");
    const auto browse = peerOutput(work.path() + "/browse.out");
    const auto flood = peerOutput(work.path() + "/flood.out");
    SCOPED_TRACE(("host: " + host.value("status") + " / joiner: " + joiner.value("status")).toStdString());
    // Both peers' logs when the join ended in no verdict.
    SCOPED_TRACE(errors.toStdString());

    // A code one character off finds no room and starts no load.
    EXPECT_EQ(wrong.value("phase"), "failed");
    EXPECT_EQ(wrong.value("status"), "Timed out waiting for peer (firewall / different LAN?)");
    EXPECT_EQ(wrong.value("load"), "0 0");

    // A caller from a public address hears nothing, not even the hello.
    EXPECT_TRUE(QFile::exists(work.path() + "/stranger.end"));
    QFile stranger(work.path() + "/stranger.out");
    ASSERT_TRUE(stranger.open(QIODevice::ReadOnly));
    EXPECT_EQ(stranger.readAll().toStdString(), "");

    // The joiner looks up its own room and none of the 40 others announced.
    EXPECT_EQ(browse.value("seen"), "41");
    const QStringList found = browse.values("found");
    ASSERT_EQ(found.size(), 1) << found.join(' ').toStdString();
    EXPECT_TRUE(found.front().startsWith("kelvas-duel-") && !found.front().contains("decoy"));

    // The joiner got in under the flood, which did reach the host, more
    // callers than it has places. Each flooder prints its own "reached": the
    // last is one of them.
    EXPECT_TRUE(flood.contains("flooding"));
    const QStringList reached = flood.value("reached").split(' ');
    ASSERT_EQ(reached.size(), 3);
    EXPECT_GT(reached.front().toInt(), 64);

    // 80 % at 50 °C against 60 % at 60 °C: the host wins, as both say.
    EXPECT_EQ(host.value("phase"), "done");
    EXPECT_EQ(joiner.value("phase"), "done");
    EXPECT_EQ(host.value("verdict"), "You win · You stayed cooler (50° vs 60°)");
    EXPECT_EQ(joiner.value("verdict"), "Peer wins · Peer stayed cooler (50° vs 60°)");
    EXPECT_EQ(host.value("peer"), "duel-b");
    EXPECT_EQ(joiner.value("peer"), "duel-a");
    EXPECT_EQ(host.value("load"), "1 1");
    EXPECT_EQ(joiner.value("load"), "1 1");

    // The host's log tells of callers turned away at the door once, not a
    // line each (a flood would fill it): the stranger at least.
    QFile hostLog(work.path() + "/state-a/Vantle/kelvas.log");
    ASSERT_TRUE(hostLog.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(hostLog.readAll());
    // Silent callers were dropped to make room for the joiner.
    const auto dropped = QRegularExpression(QStringLiteral("duel: dropped (\\d+) silent callers")).match(logged);
    ASSERT_TRUE(dropped.hasMatch()) << logged.toStdString();
    EXPECT_GE(dropped.captured(1).toInt(), 1);
    const QRegularExpression atTheDoor(QStringLiteral("duel: turned away (\\d+) callers: gone"));
    auto told = atTheDoor.globalMatch(logged);
    ASSERT_TRUE(told.hasNext()) << logged.toStdString();
    EXPECT_GE(told.next().captured(1).toInt(), 1);
    EXPECT_FALSE(told.hasNext()) << logged.toStdString();
}

}  // namespace
}  // namespace vantle
