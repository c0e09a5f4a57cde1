/*
 * Pins the wording of the diagnostic texts that DeveloperReports puts together, down to spaces and
 * rounding. Functions that return text are given a fixed Readings or a ready-made response; the
 * copy functions take no input, so their tests read the result from the clipboard and rely on the
 * ClipboardReports fixture for stored settings, a private system bus and a known clipboard text.
 * The CDNPing tests send pings through a pinned session meant for a loopback HTTPS server and
 * match the line that arrives in the callback, with the elapsed time left open.
 */
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "tools/developer_reports.h"
#include "updater/update_checker.h"

#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/loopback_https.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantle {
namespace {

using Readings = DeveloperReports::Readings;
using test::HttpsTestServer;

QString clipboardText() { return QGuiApplication::clipboard()->text(); }

// A machine in use: every reading away from its starting value; 42.25 is an
// exact tie in binary, rounded to even as printf rounds it.
Readings busyMachine() {
    // In the rounded texts these become 42.2, 71.0, 64.0 and 12.35, while the JSON snapshot keeps
    // them as written here.
    Readings r;
    r.cpu.totalUsage = 42.25;
    r.cpu.temperature = 71.04;
    r.cpu.memoryUsedPercent = 63.96;
    r.cpu.packagePowerWatts = 12.345;
    r.battery.isPresent = true;
    r.battery.levelPercent = 87;
    r.battery.isCharging = true;
    r.developerMode = true;
    r.forceHighSampleRate = true;
    return r;
}

// The shared monitors are read by the copies: a system bus of our own, so no
// daemon of this machine answers them, and a clipboard holding something else.
class ClipboardReports : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
        ASSERT_TRUE(systemBus.isRunning());
        // A copy that must do nothing is recognised by this text still being there.
        QGuiApplication::clipboard()->setText("before");
    }
    test::PrivateBus systemBus{test::PrivateBus::Kind::System};
};

TEST_F(ClipboardReports, SensorDumpShowsTheReadingsInSixLines) {
    EXPECT_EQ(DeveloperReports::sensorDumpText(busyMachine()),
              "Vantle v1.5.8 sensor dump\n"
              "CPU: 42.2%  temp: 71.0°C  power: 12.35W\n"
              "RAM: 64.0%\n"
              "Battery present: true  level: 87%  charging: true\n"
              "Channel: experimental\n"
              "DevMode: true");
    Readings unknown = busyMachine();
    unknown.cpu.temperature = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(DeveloperReports::sensorDumpText(unknown).contains("temp: —°C")) << "never a made-up number";
}

TEST_F(ClipboardReports, SensorDumpBeforeTheFirstReadingsIsCopiedAsPlainText) {
    // CPU load, temperature and power start at zero, but memory starts as unknown and gets a dash.
    // A tick of the shared CPUMonitor before this point would change the expected text.
    DeveloperReports::copySensorDump();
    EXPECT_EQ(clipboardText(),
              "Vantle v1.5.8 sensor dump\n"
              "CPU: 0.0%  temp: 0.0°C  power: 0.00W\n"
              "RAM: —%\n"
              "Battery present: false  level: 0%  charging: false\n"
              "Channel: experimental\n"
              "DevMode: false");
}

TEST_F(ClipboardReports, JSONSnapshotHasNineSortedMembersAtFullPrecision) {
    const QDateTime at(QDate(2024, 5, 17), QTime(8, 30, 5), Qt::UTC);
    // Compared as one string, so member order, indentation and the space before each colon count
    // too. Charging state and developer mode are set in busyMachine but have no member here.
    EXPECT_EQ(DeveloperReports::jsonSnapshotText(busyMachine(), at),
              "{\n"
              "  \"batteryPercent\" : 87,\n"
              "  \"batteryPresent\" : true,\n"
              "  \"channel\" : \"experimental\",\n"
              "  \"cpuPercent\" : 42.25,\n"
              "  \"powerW\" : 12.345,\n"
              "  \"ramPercent\" : 63.96,\n"
              "  \"tempC\" : 71.04,\n"
              "  \"timestamp\" : \"2024-05-17T08:30:05Z\",\n"
              "  \"version\" : \"v1.5.8\"\n"
              "}");
    // One reading that is not finite refuses the whole snapshot; it is neither left out nor
    // written as null.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Readings r = busyMachine();
        r.cpu.packagePowerWatts = bad;
        EXPECT_EQ(DeveloperReports::jsonSnapshotText(r, at), std::nullopt) << "JSON has no such number";
    }

    // Memory not read yet is unknown, which JSON cannot hold: the clipboard keeps what it had.
    DeveloperReports::copyJSONSnapshot();
    EXPECT_EQ(clipboardText(), "before");
    // The tick runs on the monitor's own queue and sync waits for it; the main thread is drained
    // next, so that whatever the tick handed over is in place before the copy reads it. The
    // visibility flag is shared state and is put back afterwards.
    MonitorActivity::setIsUIVisible(true);
    CPUMonitor::shared().queue().sync([] { CPUMonitor::shared().tick(); });
    ASSERT_TRUE(test::drainMainThread());
    MonitorActivity::setIsUIVisible(false);
    DeveloperReports::copyJSONSnapshot();
    const QJsonObject copied = QJsonDocument::fromJson(clipboardText().toUtf8()).object();
    // These readings come from the real machine, so only what holds anywhere is checked. The
    // battery is absent because nothing on the private bus reports one.
    EXPECT_EQ(copied.keys().size(), 9);
    EXPECT_EQ(copied.value("batteryPresent"), false);
    EXPECT_TRUE(QDateTime::fromString(copied.value("timestamp").toString(), Qt::ISODate).isValid());
    EXPECT_TRUE(copied.value("timestamp").toString().endsWith('Z'));
}

TEST_F(ClipboardReports, EnvironmentManifestNamesThisProgramAndMachine) {
    auto& store = DeveloperModeStore::shared();
    // Verbose logging is on for the log check at the end; the store is shared, so it is switched
    // off again on the way out.
    store.setVerboseLogging(true);
    DeveloperReports::copyEnvironmentManifest();
    const QStringList lines = clipboardText().split('\n');
    ASSERT_EQ(lines.size(), 15);
    const QString programFolder = QCoreApplication::applicationDirPath();
    EXPECT_EQ(lines.mid(0, 3),
              QStringList({"Vantle environment manifest", "version: v1.5.8", "channel: experimental"}));
    EXPECT_EQ(lines[3], "bundle: " + programFolder) << "the test program does not run from a bin folder";
    EXPECT_EQ(lines[4], "exec: " + QCoreApplication::applicationFilePath());
    EXPECT_EQ(lines[5], "resources: —") << "no share/vantle next to the test program";
    EXPECT_EQ(lines[6], "fontsBundled: 0");
    EXPECT_EQ(lines[7], "fontSample: ");
    EXPECT_EQ(lines[8], "logs: ~/state/Vantle") << "the test home keeps its state folder there";
    EXPECT_EQ(lines[9], "appearance: system");
    EXPECT_EQ(lines[10], "uiFont: Varela Round");
    EXPECT_EQ(lines[11], "updateURL: " + UpdateChecker::primaryManifestURL().toString());
    EXPECT_EQ(lines[11].left(19), "updateURL: https://");
    EXPECT_EQ(lines[12], "pid: " + QString::number(QCoreApplication::applicationPid()));
    EXPECT_EQ(lines[13], "host: " + QSysInfo::machineHostName());
    EXPECT_TRUE(lines[14].startsWith("os: ") && lines[14].contains(QSysInfo::kernelVersion()));

    store.flushLog();
    QFile log(DeveloperModeStore::logFileURL());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("  [app] environment manifest copied\n"));
    store.setVerboseLogging(false);
}

TEST(BundledFontFiles, AreTheExactSuffixesDirectlyInTheFontsFolderSorted) {
    QTemporaryDir resources;
    const QString fonts = resources.path() + "/Fonts";
    QDir().mkpath(fonts + "/Nested");
    // Each name tests one rule: Upper.TTF has the suffix in capitals, readme.txt has the wrong
    // suffix, and Deep.ttf lies a folder too deep. Only Body.otf is left. The files stay empty, as
    // their names and places alone decide.
    for (const char* name : {"Upper.TTF", "Body.otf", "readme.txt", "Nested/Deep.ttf"}) {
        QFile file(fonts + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(DeveloperReports::bundledFontFiles(resources.path()), QStringList{"Body.otf"});

    // Nine more make ten, with b.ttf created before a.ttf to show the sorting, and all ten come
    // back. Capitals sort before small letters, so Body.otf leads; ignoring case would put it
    // after b.ttf.
    for (const char* name : {"b.ttf", "a.ttf", "c.otf", "d.ttf", "e.ttf", "f.ttf", "g.ttf", "h.ttf", "i.ttf"}) {
        QFile file(fonts + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(
        DeveloperReports::bundledFontFiles(resources.path()),
        QStringList({"Body.otf", "a.ttf", "b.ttf", "c.otf", "d.ttf", "e.ttf", "f.ttf", "g.ttf", "h.ttf", "i.ttf"}));
    EXPECT_TRUE(DeveloperReports::bundledFontFiles(resources.path() + "/missing").isEmpty());
    EXPECT_TRUE(DeveloperReports::bundledFontFiles(std::nullopt).isEmpty());
}

TEST_F(ClipboardReports, SampleLoopLineEndsWithTheStoredIdleProfileOrADash) {
    Readings r = busyMachine();
    EXPECT_EQ(DeveloperReports::sampleLoopLine(r),
              "sampleLoop  cpu=42.2%  temp=71.0°C  power=12.35W  highRate=true  idleProfile=—");
    // The profile is read from the stored defaults at each call, while the other values come from
    // the Readings passed in.
    defaults().setString(SettingsKeys::idleProfile, "balanced");
    r.forceHighSampleRate = false;
    EXPECT_EQ(DeveloperReports::sampleLoopLine(r),
              "sampleLoop  cpu=42.2%  temp=71.0°C  power=12.35W  highRate=false  idleProfile=balanced");
    defaults().setString(SettingsKeys::idleProfile, "whatever");
    DeveloperReports::copySampleLoopLine();
    EXPECT_EQ(clipboardText(), "sampleLoop  cpu=0.0%  temp=0.0°C  power=0.00W  highRate=false  idleProfile=whatever")
        << "the stored text as it is";
}

TEST_F(ClipboardReports, FontCatalogMapListsEveryChoice) {
    DeveloperReports::copyFontCatalog();
    const QStringList lines = clipboardText().split('\n');
    // One heading and 56 fonts. A newline at the end would add an empty 58th entry to the split.
    ASSERT_EQ(lines.size(), 57);
    EXPECT_EQ(lines.first(), "Vantle UI font catalog (56)");
    EXPECT_EQ(lines[1], "VarelaRound → Varela Round [sans]");
    EXPECT_TRUE(lines.last().startsWith("Exo2 → "));
    EXPECT_FALSE(clipboardText().endsWith('\n'));
}

TEST(CDNPingText, ReportsTheStatusAndTheManifestsVersions) {
    using Failure = PinnedSession::Failure;
    struct Case {
        const char* name;
        PinnedSession::Response response;
        QString expected;
    };
    // A Response lists its failure, status, body and failure text. A body that is a JSON object
    // adds three tags, with ? for one that is missing or no string, as with the number 7; the HTML
    // page and the array leave just status and time. The \n in the forged tag is a JSON escape, so
    // the parsed tag holds a real line break and is cut there. The 5000-letter tag shows
    // kMaxShownTagChars - 1 letters and the ellipsis, kMaxShownTagChars characters in all.
    const Case cases[] = {
        {"manifest",
         {Failure::none, 200, R"({"latest":"v1.5.8","beta":"v1.6.0-Beta","experimental":"v1.6.1"})", {}},
         "CDN HTTP 200 in 87ms latest=v1.5.8 beta=v1.6.0-Beta exp=v1.6.1"},
        {"no beta, a number for the experimental",
         {Failure::none, 200, R"({"latest":"v1.5.8","experimental":7})", {}},
         "CDN HTTP 200 in 87ms latest=v1.5.8 beta=? exp=?"},
        {"HTML error page", {Failure::none, 404, "<html><h1>Not Found</h1></html>", {}}, "CDN HTTP 404 in 87ms"},
        {"JSON that is no object", {Failure::none, 200, R"(["v1.5.8"])", {}}, "CDN HTTP 200 in 87ms"},
        {"empty object", {Failure::none, 200, "{}", {}}, "CDN HTTP 200 in 87ms latest=? beta=? exp=?"},
        // The host's tags are read as the update alerts read them: one line, a tag's length.
        {"a tag that forges a line",
         {Failure::none,
          200,
          R"({"latest":"v1.5.8\nCDN HTTP 200 in 1ms","beta":"v1.6.0","experimental":"v1.6.1"})",
          {}},
         "CDN HTTP 200 in 87ms latest=v1.5.8… beta=v1.6.0 exp=v1.6.1"},
        {"a tag of a page's length",
         {Failure::none, 200, R"({"latest":")" + QByteArray(5000, 'v') + R"(","beta":"b","experimental":"e"})", {}},
         "CDN HTTP 200 in 87ms latest=" + QString(UpdateChecker::kMaxShownTagChars - 1, 'v') + "… beta=b exp=e"},
        {"time-out",
         {Failure::timedOut, 0, std::nullopt, "The request timed out."},
         "CDN ping failed: The request timed out. (87ms)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeveloperReports::cdnPingResultText(c.response, 87), c.expected);
    }
}

class CDNPing : public ::testing::Test {
protected:
    // Sends one ping and waits up to 15 s for its answer; an empty result means that none came.
    // The callback writes to locals of this function by reference, so it must not run after the
    // return.
    std::optional<QString> ping(const QUrl& address) {
        std::optional<QString> result;
        int calls = 0;
        DeveloperReports::pingUpdateCDN(https.session, address, [&](const QString& text) {
            result = text;
            ++calls;
        });
        // Even an address refused without a connection has to answer later, from the event loop,
        // so callers can finish their own set-up first.
        EXPECT_FALSE(result) << "never inside the call";
        test::spinUntil([&] { return result.has_value(); }, 15000);
        test::spinFor(50);
        EXPECT_LE(calls, 1);
        return result;
    }
    QUrl manifestOnServer() const { return https.onServer(UpdateChecker::primaryManifestURL()); }
    test::LoopbackHttps https;
};

TEST_F(CDNPing, GetsTheManifestThroughThePinnedSession) {
    https.server.setHandler([](const HttpsTestServer::Request&) {
        return HttpsTestServer::Response::json(R"({"latest":"v1.5.8","experimental":"v1.6.0-Experimental"})");
    });
    const auto text = ping(manifestOnServer());
    ASSERT_TRUE(text);
    EXPECT_TRUE(QRegularExpression(R"(^CDN HTTP 200 in \d+ms latest=v1\.5\.8 beta=\? exp=v1\.6\.0-Experimental$)")
                    .match(*text)
                    .hasMatch())
        << text->toStdString();
    ASSERT_EQ(https.server.requests().size(), 1);
    const HttpsTestServer::Request& request = https.server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path(), UpdateChecker::primaryManifestURL().path().toUtf8());
    EXPECT_EQ(request.headers.value("user-agent"), PinnedSession::userAgent().toUtf8());
}

TEST_F(CDNPing, AnErrorStatusIsAnAnswer) {
    https.server.setHandler(
        [](const HttpsTestServer::Request&) { return HttpsTestServer::Response::html("<h1>Not Found</h1>", 404); });
    const auto text = ping(manifestOnServer());
    ASSERT_TRUE(text);
    EXPECT_TRUE(QRegularExpression(R"(^CDN HTTP 404 in \d+ms$)").match(*text).hasMatch()) << text->toStdString();
}

TEST_F(CDNPing, NoServerIsAFailureWithItsReasonAndTime) {
    // A port that was just free: nothing listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    QUrl address = manifestOnServer();
    // The port is read before the close, because a server that no longer listens reports port 0.
    address.setPort(probe.serverPort());
    probe.close();
    const auto text = ping(address);
    ASSERT_TRUE(text);
    EXPECT_TRUE(QRegularExpression(R"(^CDN ping failed: .*[Cc]onnection refused.* \(\d+ms\)$)").match(*text).hasMatch())
        << text->toStdString();
}

TEST_F(CDNPing, AHostOffTheListIsNeverAsked) {
    QUrl address = manifestOnServer();
    // Only the host changes: the port is still that of the running server, so a connection made in
    // spite of the list could reach it.
    address.setHost("127.0.0.1");
    const auto text = ping(address);
    ASSERT_TRUE(text);
    EXPECT_TRUE(QRegularExpression(R"(^CDN ping failed: The host is not on the allow-list\. \(\d+ms\)$)")
                    .match(*text)
                    .hasMatch())
        << text->toStdString();
    // Connections are counted, not requests, so one dropped before any request would show as well.
    EXPECT_EQ(https.server.connectionCount(), 0);
}

}  // namespace
}  // namespace vantle
