#pragma once

#include "platform/service_call.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace vantle::platform {

class SerialQueue;

// A request to the mDNS responder made on the "kelvas.discovery" queue, never
// on the main thread: against a responder that does not answer, each of the
// library's calls waits its default of 25 s. The owner hears on the main
// thread that the responder took the request, or that discovery is
// unavailable: none runs, it refused, or it did not answer within
// kTimeoutMs. A responder merely slow (a busy machine) may still take the
// request after that: `taken` then follows `unavailable`, and the owner's
// fallback gives way to discovery. What the request keeps on the queue (the
// library's handles and whatever their replies start) is made, serviced and
// freed there; going away never waits for it.
class DnsServiceRequest : public QObject {
    Q_OBJECT
public:
    // The one wait for a service's answer; the program's other services
    // are bound by the same figure.
    static constexpr int kTimeoutMs = ServiceCall::kTimeoutMs;

    // What a request keeps on the queue.
    struct Work {
        virtual ~Work() = default;
    };
    // Runs on the queue: starts the request; none, with `error` set, when refused.
    using Start = std::function<std::unique_ptr<Work>(QString* error)>;

    ~DnsServiceRequest() override;

    // Whether the responder took the request and it still stands: what the
    // queue hands back is delivered only then.
    bool isTaken() const { return m_state == State::taken; }

Q_SIGNALS:
    void taken();
    void unavailable(const QString& reason);

protected:
    explicit DnsServiceRequest(QObject* parent);
    void start(Start start);

private:
    // `late`: unavailable was told, a start may still come.
    enum class State { asking, late, taken, unavailable };

    static SerialQueue& queue();
    void answered(bool started, const QString& error);
    void release();

    State m_state = State::asking;
    QTimer m_deadline;
    // Filled and emptied on the queue only.
    std::shared_ptr<std::unique_ptr<Work>> m_work = std::make_shared<std::unique_ptr<Work>>();
};

}  // namespace vantle::platform
