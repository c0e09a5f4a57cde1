#include "platform/dns_service_request.h"

#include "support/event_loop.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace vantle::platform {
namespace {

// Holds the request's start on the discovery queue until opened; opened at
// the latest when the test ends, so the queue never stays held.
class Responder {
public:
    ~Responder() { answer(); }

    void answer() {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_answered = true;
        }
        m_changed.notify_all();
    }
    void waitForAnswer() {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_answered; });
    }
    // Outlives the responder: the queue frees a request's work when it comes to it.
    std::shared_ptr<std::atomic<bool>> freed = std::make_shared<std::atomic<bool>>(false);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_answered = false;
};

struct Registration final : DnsServiceRequest::Work {
    explicit Registration(std::shared_ptr<std::atomic<bool>> freed) : freed(std::move(freed)) {}
    ~Registration() override { *freed = true; }
    std::shared_ptr<std::atomic<bool>> freed;
};

// The responder takes the request, or refuses it, once it answers.
class Request : public DnsServiceRequest {
public:
    Request(Responder& responder, bool takes) : DnsServiceRequest(nullptr) {
        start([&responder, takes](QString* error) -> std::unique_ptr<Work> {
            responder.waitForAnswer();
            if (!takes) {
                *error = QStringLiteral("refused");
                return nullptr;
            }
            return std::make_unique<Registration>(responder.freed);
        });
    }
};

TEST(DnsServiceRequest, AnAnswerInTimeIsTakenOrRefusedOnce) {
    for (const bool takes : {true, false}) {
        Responder responder;
        responder.answer();
        Request request(responder, takes);
        QSignalSpy taken(&request, &DnsServiceRequest::taken);
        QSignalSpy unavailable(&request, &DnsServiceRequest::unavailable);
        ASSERT_TRUE(test::spinUntil([&] { return taken.size() + unavailable.size() > 0; })) << takes;
        EXPECT_EQ(request.isTaken(), takes);
        EXPECT_EQ(taken.size(), takes ? 1 : 0);
        ASSERT_EQ(unavailable.size(), takes ? 0 : 1);
        if (!takes) EXPECT_EQ(unavailable.front().front().toString(), "refused");
    }
}

// A busy machine's responder answers after the limit: the owner was told
// discovery is unavailable 2 s on, and then that it is there after all.
TEST(DnsServiceRequest, ASlowResponderIsToldUnavailableThenTakesTheRequest) {
    Responder responder;
    {
        QElapsedTimer waited;
        waited.start();
        Request request(responder, true);
        QSignalSpy taken(&request, &DnsServiceRequest::taken);
        QSignalSpy unavailable(&request, &DnsServiceRequest::unavailable);
        // A loaded machine may tell it late, never ten times late; Qt's
        // timer may fire up to a twentieth early.
        ASSERT_TRUE(test::spinUntil([&] { return !unavailable.isEmpty(); }, 8000));
        EXPECT_GE(waited.elapsed(), 1800);
        EXPECT_TRUE(unavailable.front().front().toString().contains("did not answer"));
        EXPECT_FALSE(request.isTaken());
        EXPECT_TRUE(taken.isEmpty());

        responder.answer();
        ASSERT_TRUE(test::spinUntil([&] { return !taken.isEmpty(); }));
        EXPECT_TRUE(request.isTaken());
        EXPECT_EQ(unavailable.size(), 1);
        EXPECT_FALSE(*responder.freed);
    }
    // What the late start made is freed on the queue once the request goes.
    EXPECT_TRUE(test::spinUntil([&] { return responder.freed->load(); }));
}

// A late refusal adds nothing to the unavailable already told.
TEST(DnsServiceRequest, ALateRefusalIsNotToldTwice) {
    Responder responder;
    Request request(responder, false);
    QSignalSpy taken(&request, &DnsServiceRequest::taken);
    QSignalSpy unavailable(&request, &DnsServiceRequest::unavailable);
    ASSERT_TRUE(test::spinUntil([&] { return !unavailable.isEmpty(); }, 8000));
    responder.answer();
    // The refusal is on its way back; a request that waits on the queue after it has it.
    Responder after;
    after.answer();
    Request next(after, true);
    QSignalSpy nextTaken(&next, &DnsServiceRequest::taken);
    ASSERT_TRUE(test::spinUntil([&] { return !nextTaken.isEmpty(); }));
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(unavailable.size(), 1);
    EXPECT_TRUE(taken.isEmpty());
    EXPECT_FALSE(request.isTaken());
}

}  // namespace
}  // namespace vantle::platform
