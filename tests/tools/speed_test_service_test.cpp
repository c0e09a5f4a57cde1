#include "tools/speed_test_service.h"

#include "support/event_loop.h"
#include "support/loopback_https.h"
#include "support/speed_test_server.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

namespace vantle {
namespace {

using Phase = SpeedTestService::Phase;
using Reply = SpeedTestRun::Reply;
using test::SpeedTestServer;

TEST(SpeedTestReplies, LatencyIsTheMeanAndPopulationDeviationOfTheCountedProbes) {
    EXPECT_FALSE(SpeedTestRun::latencyOf({}));
    const auto one = SpeedTestRun::latencyOf({23.4});
    EXPECT_DOUBLE_EQ(one->pingMs, 23.4);
    EXPECT_DOUBLE_EQ(one->jitterMs, 0);
    EXPECT_DOUBLE_EQ(SpeedTestRun::latencyOf({7, 7, 7, 7, 7})->jitterMs, 0);
    const auto two = SpeedTestRun::latencyOf({10, 20});
    EXPECT_DOUBLE_EQ(two->pingMs, 15);
    EXPECT_DOUBLE_EQ(two->jitterMs, 5);
}

TEST(SpeedTestReplies, ProbesCountFor2xxAnd3xxAnswersOnly) {
    EXPECT_TRUE(SpeedTestRun::probeAnswered({200}));
    EXPECT_TRUE(SpeedTestRun::probeAnswered({304}));
    EXPECT_FALSE(SpeedTestRun::probeAnswered({404}));
    EXPECT_FALSE(SpeedTestRun::probeAnswered({std::nullopt, "Connection refused"}));
}

TEST(SpeedTestReplies, ReadsDownloadsAndUploads) {
    struct Case {
        const char* name;
        bool upload;
        Reply reply;
        std::variant<double, QString> outcome;
    };
    const Case cases[] = {
        {"download measured", false, {200, {}, 12'000'000, 0, 1.0}, 96.0},
        {"download just big enough", false, {200, {}, 100'001, 0, 1.0}, 0.800008},
        {"download too small", false, {200, {}, 100'000, 0, 1.0}, QStringLiteral("Download too small")},
        {"download not modified", false, {304, {}, 12'000'000, 0, 1.0}, QStringLiteral("Download HTTP error")},
        {"download not found", false, {404, {}, 12'000'000, 0, 1.0}, QStringLiteral("Download HTTP error")},
        {"download transport error",
         false,
         {std::nullopt, "Host unreachable", 0, 0, 1.0},
         QStringLiteral("Host unreachable")},
        {"download time floor", false, {200, {}, 12'000'000, 0, 0.001}, 1920.0},
        {"upload measured from the bytes sent", true, {200, {}, 0, 2'000'000, 1.0}, 16.0},
        {"upload time floor", true, {204, {}, 0, 4'000'000, 0.01}, 640.0},
        {"upload not found", true, {404, {}, 0, 4'000'000, 1.0}, QStringLiteral("Upload HTTP 404")},
        // A redirect does not say the body arrived.
        {"upload redirected", true, {302, {}, 0, 4'000'000, 1.0}, QStringLiteral("Upload HTTP 302")},
        {"upload transport error",
         true,
         {std::nullopt, "Connection reset", 0, 10, 1.0},
         QStringLiteral("Connection reset")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = c.upload ? SpeedTestRun::readUpload(c.reply) : SpeedTestRun::readDownload(c.reply);
        ASSERT_EQ(outcome.index(), c.outcome.index());
        if (const auto* figure = std::get_if<double>(&c.outcome)) {
            EXPECT_NEAR(std::get<double>(outcome), *figure, 1e-9);
        } else {
            EXPECT_EQ(std::get<QString>(outcome), std::get<QString>(c.outcome));
        }
    }
}

// A service pointed at a loopback stand-in that trusts only the test authority.
struct LoopbackSpeedTest {
    explicit LoopbackSpeedTest(SpeedTestServer::Behaviour behaviour = {}, SpeedTestRun::Timing timing = {}) {
        server.setBehaviour(behaviour);
        service = std::make_unique<SpeedTestService>(server.baseURL(), test::trustingOnly(authority), timing);
        QObject::connect(service.get(), &SpeedTestService::phaseChanged, service.get(),
                         [this] { phases.push_back(service->phase()); });
    }
    bool runToEnd(int timeoutMs = 60000) {
        service->start();
        return test::spinUntil([this] { return !service->isRunning(); }, timeoutMs);
    }

    test::TestCertificateAuthority authority;
    SpeedTestServer server{authority.issue({QStringLiteral("localhost")})};
    std::unique_ptr<SpeedTestService> service;
    std::vector<Phase> phases;
};

TEST(SpeedTestService, StartsReadyWithNothingMeasured) {
    LoopbackSpeedTest t;
    EXPECT_EQ(t.service->phase(), Phase::idle);
    EXPECT_EQ(t.service->statusText(), "Ready");
    EXPECT_EQ(t.service->serverLabel(), "Cloudflare");
    EXPECT_FALSE(t.service->pingMs() || t.service->jitterMs() || t.service->downloadMbps() || t.service->uploadMbps());
    EXPECT_TRUE(t.service->history().isEmpty());
    EXPECT_EQ(SpeedTestService::defaultBaseURL(), QUrl("https://speed.cloudflare.com"));
}

// A figure is only as true as the times it is made of; the stand-in's record
// brackets each of them. A request's time is at least the server's, from the
// request's head in to its answer's last byte out, and at most the time from
// the answer before it going out to the next request coming in (the run's end
// for the last). A busy machine widens the bracket, it never moves a true
// figure out of it.
TEST(SpeedTestService, FiguresAreTheBytesOverTheTimesTheServerRecorded) {
    using Clock = std::chrono::steady_clock;
    // 2.5 MB/s, every answer after 250 ms: as a far server would.
    LoopbackSpeedTest t({.bytesPerSecond = 2'500'000, .latencyMs = 250});
    ASSERT_TRUE(t.runToEnd());
    const Clock::time_point runEnded = Clock::now();
    ASSERT_EQ(t.service->phase(), Phase::done) << t.service->lastError().value_or("").toStdString();
    EXPECT_EQ(t.phases, (std::vector<Phase>{Phase::ping, Phase::ping, Phase::download, Phase::upload, Phase::done}));

    const std::vector<SpeedTestServer::Exchange> exchanges = t.server.exchanges();
    constexpr std::size_t kDownload = SpeedTestRun::kProbes;
    constexpr std::size_t kUpload = kDownload + 1;
    ASSERT_EQ(exchanges.size(), kUpload + 1);
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    struct Bracket {
        double least;
        double most;
    };
    const auto bracket = [&](std::size_t i) {
        const Clock::time_point nextIn = i + 1 < exchanges.size() ? exchanges[i + 1].headIn : runEnded;
        return Bracket{seconds(exchanges[i].answerOut - exchanges[i].headIn),
                       seconds(nextIn - exchanges[i - 1].answerOut)};
    };

    // The first probe warms the connection up and is not counted.
    double leastSum = 0;
    double mostSum = 0;
    double leastOfAll = std::numeric_limits<double>::max();
    double mostOfAll = 0;
    for (std::size_t i = 1; i < kDownload; ++i) {
        EXPECT_EQ(exchanges[i].path, "/__down");
        const Bracket probe = bracket(i);
        leastSum += probe.least * 1000;
        mostSum += probe.most * 1000;
        leastOfAll = std::min(leastOfAll, probe.least * 1000);
        mostOfAll = std::max(mostOfAll, probe.most * 1000);
    }
    const double counted = SpeedTestRun::kProbes - 1;
    EXPECT_GE(*t.service->pingMs(), leastSum / counted);
    EXPECT_LE(*t.service->pingMs(), mostSum / counted);
    // A spread of round trips is at most half their range.
    EXPECT_GE(*t.service->jitterMs(), 0);
    EXPECT_LE(*t.service->jitterMs(), (mostOfAll - leastOfAll) / 2);

    const auto expectMbpsIn = [](double mbps, qint64 bytes, const Bracket& time) {
        const double megabits = static_cast<double>(bytes) * 8 / 1e6;
        EXPECT_GE(mbps, megabits / time.most);
        EXPECT_LE(mbps, megabits / time.least);
    };
    EXPECT_EQ(exchanges[kDownload].path, "/__down");
    expectMbpsIn(*t.service->downloadMbps(), SpeedTestRun::kDownloadBytes, bracket(kDownload));
    EXPECT_EQ(exchanges[kUpload].path, "/__up");
    expectMbpsIn(*t.service->uploadMbps(), SpeedTestRun::kUploadBytes, bracket(kUpload));

    EXPECT_EQ(t.server.uploadBytesReceived(), SpeedTestRun::kUploadBytes);
    EXPECT_EQ(t.server.probes(), SpeedTestRun::kProbes);
    EXPECT_EQ(t.server.lastUserAgent(), "kElvas/v1.5.8");
    EXPECT_EQ(t.service->statusText(), "Done");
    EXPECT_EQ(t.service->progress(), 1.0);
    ASSERT_EQ(t.service->history().size(), 1);
    const auto& record = t.service->history().first();
    EXPECT_EQ(record.pingMs, *t.service->pingMs());
    EXPECT_EQ(record.downloadMbps, *t.service->downloadMbps());
    EXPECT_EQ(record.uploadMbps, *t.service->uploadMbps());
    EXPECT_LE(qAbs(record.date.secsTo(QDateTime::currentDateTime())), 60);
}

TEST(SpeedTestService, FailuresNameTheStageAndKeepWhatWasMeasuredBefore) {
    struct Case {
        const char* name;
        SpeedTestServer::Behaviour behaviour;
        QString error;
        bool latencyMeasured;
        bool downloadMeasured;
    };
    const Case cases[] = {
        {"only the warm-up probe answers", {.answeredProbes = 1}, "Latency probe failed", false, false},
        {"every probe refused", {.probeStatus = 500}, "Latency probe failed", false, false},
        {"download not found", {.downloadStatus = 404}, "Download HTTP error", true, false},
        {"download too small", {.downloadBytes = 100'000}, "Download too small", true, false},
        {"upload not found", {.uploadStatus = 404}, "Upload HTTP 404", true, true},
        {"upload redirected", {.uploadStatus = 302}, "Upload HTTP 302", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackSpeedTest t(c.behaviour, {.probeLimitMs = 300});
        ASSERT_TRUE(t.runToEnd());
        EXPECT_EQ(t.service->phase(), Phase::failed);
        EXPECT_EQ(t.service->statusText(), "Failed");
        EXPECT_EQ(t.service->lastError(), c.error);
        EXPECT_EQ(t.service->pingMs().has_value(), c.latencyMeasured);
        EXPECT_EQ(t.service->jitterMs().has_value(), c.latencyMeasured);
        EXPECT_EQ(t.service->downloadMbps().has_value(), c.downloadMeasured);
        EXPECT_FALSE(t.service->uploadMbps());
        EXPECT_TRUE(t.service->history().isEmpty());
        if (c.latencyMeasured && !c.downloadMeasured) {
            EXPECT_GE(t.service->progress(), 0.25);
            EXPECT_LE(t.service->progress(), 0.72);
        }
    }
}

// A host that packs its answer or never ends it is measured on what crossed
// the wire, up to the bytes asked for.
TEST(SpeedTestService, HostileAnswersAreMeasuredOnTheWireAndReadNoFurtherThanAsked) {
    struct Case {
        const char* name;
        SpeedTestServer::Behaviour behaviour;
        Phase phase;
        QString error;
    };
    const Case cases[] = {
        // 12 MB of zeros packed to kilobytes: too few bytes came to say a rate.
        {"packed download", {.bytesPerSecond = 50'000, .gzipDownload = true}, Phase::failed, "Download too small"},
        // The asked bytes are measured; the rest of the answer is not read,
        // at a pace this thread keeps up with and at the fastest the connection goes.
        {"endless answers", {.bytesPerSecond = 8'000'000, .endlessAnswers = true}, Phase::done, {}},
        {"endless answers without pause", {.endlessAnswers = true}, Phase::done, {}},
        // An answer that would end only with its connection is not read at all.
        {"endless download of no length", {.bytesPerSecond = 8'000'000, .unsizedDownload = true}, Phase::failed,
         "The answer did not say its length."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackSpeedTest t(c.behaviour, {.idleLimitMs = 30'000, .transferLimitMs = 30'000});
        ASSERT_TRUE(t.runToEnd());
        EXPECT_EQ(t.server.lastAcceptEncoding(), "identity");
        ASSERT_EQ(t.service->phase(), c.phase) << t.service->lastError().value_or("").toStdString();
        EXPECT_EQ(t.service->lastError().value_or(""), c.error);
        EXPECT_EQ(t.service->downloadMbps().has_value(), c.phase == Phase::done);
        EXPECT_EQ(t.service->uploadMbps().has_value(), c.phase == Phase::done);
        // What the server wrote also counts the buffers on the way; a run that
        // kept reading would go on for its whole limit, far past these.
        EXPECT_LE(t.server.downloadBytesWritten(), 2 * SpeedTestRun::kDownloadBytes);
        EXPECT_LT(t.server.bodyBytesWritten(), 10 * SpeedTestRun::kDownloadBytes);
    }
}

// The upload's answer says only that the body arrived: an endless one is
// read no further than its first bytes. At a pace the reader keeps up with,
// the server writes what is read and a little more until it sees the reader go.
TEST(SpeedTestService, AnEndlessAnswerToTheUploadIsReadNoFurtherThanItsHead) {
    LoopbackSpeedTest t({.endlessAnswers = true, .uploadAnswerBytesPerSecond = 1'000'000},
                        {.idleLimitMs = 30'000, .transferLimitMs = 30'000});
    ASSERT_TRUE(t.runToEnd());
    ASSERT_EQ(t.service->phase(), Phase::done) << t.service->lastError().value_or("").toStdString();
    EXPECT_TRUE(t.service->uploadMbps());
    EXPECT_GT(t.server.uploadAnswerBytesWritten(), 0);
    EXPECT_LT(t.server.uploadAnswerBytesWritten(), 1'000'000) << "a second of the answer";
}

TEST(SpeedTestService, CancelEndsTheTransferAndNothingOfTheRunFollows) {
    LoopbackSpeedTest t({.bytesPerSecond = 1'000'000});
    t.service->start();
    ASSERT_TRUE(test::spinUntil([&] { return t.service->phase() == Phase::download; }));
    ASSERT_TRUE(test::spinUntil([&] { return t.service->progress() > 0.25; }));
    t.service->cancel();
    EXPECT_EQ(t.service->phase(), Phase::cancelled);
    EXPECT_EQ(t.service->statusText(), "Cancelled");
    EXPECT_EQ(t.service->progress(), 0);
    EXPECT_TRUE(t.service->pingMs());
    QStringList statuses;
    QObject::connect(t.service.get(), &SpeedTestService::statusTextChanged,
                     [&] { statuses.append(t.service->statusText()); });

    // A new run right away begins on the queue only once the cancelled one
    // has ended there, so by its first report every report of the cancelled
    // run has reached us: none of them showed.
    t.server.setBehaviour({});
    t.service->start();
    ASSERT_TRUE(test::spinUntil([&] { return t.service->statusText() == "Measuring latency…"; }));
    EXPECT_EQ(statuses, (QStringList{"Starting…", "Measuring latency…"}));
    ASSERT_TRUE(test::spinUntil([&] { return !t.service->isRunning(); }, 60000));
    EXPECT_EQ(t.service->phase(), Phase::done);
    EXPECT_EQ(t.service->history().size(), 1);
}

TEST(SpeedTestService, StartWhileRunningChangesNothingAndHistoryKeepsTheNewestEight) {
    LoopbackSpeedTest t;
    t.service->start();
    QSignalSpy restarts(t.service.get(), &SpeedTestService::statusTextChanged);
    t.service->start();
    EXPECT_EQ(restarts.count(), 0);
    ASSERT_TRUE(test::spinUntil([&] { return !t.service->isRunning(); }, 60000));
    for (int run = 2; run <= 9; ++run) ASSERT_TRUE(t.runToEnd());
    ASSERT_EQ(t.service->history().size(), SpeedTestService::kHistoryLimit);
    for (qsizetype i = 1; i < t.service->history().size(); ++i) {
        EXPECT_GE(t.service->history()[i - 1].date, t.service->history()[i].date);
        EXPECT_NE(t.service->history()[i - 1].id, t.service->history()[i].id);
    }
}

}  // namespace
}  // namespace vantle
