/*
 * Runs a start function on one shared serial queue and brings its outcome back to the main thread,
 * while a single-shot deadline runs against it. The state decides which signal an answer may still
 * raise.
 */
#include "platform/dns_service_request.h"

#include "platform/dns_service_ref.h"
#include "platform/serial_queue.h"

#include <QPointer>

namespace vantle::platform {

DnsServiceRequest::DnsServiceRequest(QObject* parent) : QObject(parent) {
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(kTimeoutMs);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_state = State::late;
        Q_EMIT unavailable(QStringLiteral("the mDNS responder did not answer within %1 ms").arg(kTimeoutMs));
    });
}

DnsServiceRequest::~DnsServiceRequest() { release(); }

SerialQueue& DnsServiceRequest::queue() {
    static auto* discovery = new SerialQueue(QStringLiteral("kelvas.discovery"), QThread::NormalPriority);
    return *discovery;
}

void DnsServiceRequest::start(Start start) {
    // It sets the environment: here, before the library reads it on the queue.
    DnsServiceRef::prepareLibrary();
    m_deadline.start();
    QPointer<DnsServiceRequest> self(this);
    // The job holds its own share of m_work, so that stays valid if the object is destroyed
    // meanwhile; `self` is tested only back on the main thread.
    queue().async([self, work = m_work, start = std::move(start)] {
        QString error;
        *work = start(&error);
        const bool started = *work != nullptr;
        onMain([self, started, error] {
            if (self) self->answered(started, error);
        });
    });
}

void DnsServiceRequest::answered(bool started, const QString& error) {
    const State was = m_state;
    if (was != State::asking && was != State::late) return;
    m_deadline.stop();
    m_state = started ? State::taken : State::unavailable;
    if (started) {
        Q_EMIT taken();
    } else if (was == State::asking) {
        // After the deadline a failure stays silent, since `unavailable` was already emitted.
        Q_EMIT unavailable(error);
    }
}

void DnsServiceRequest::release() {
    // Queued behind any earlier start, so it also frees work made after the object was gone.
    queue().async([work = m_work] { work->reset(); });
}

}  // namespace vantle::platform
