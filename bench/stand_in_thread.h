#pragma once

// Loopback stand-ins of a provider on a thread of their own, as servers
// elsewhere would answer: each is made, set and deleted on that thread.

#include "support/provider_stand_in.h"

#include <QObject>
#include <QThread>

#include <memory>
#include <utility>
#include <vector>

namespace vantle::bench {

class StandInThread {
public:
    StandInThread() {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~StandInThread() {
        run([this] { m_standIns.clear(); });
        m_thread.quit();
        m_thread.wait();
    }
    StandInThread(const StandInThread&) = delete;
    StandInThread& operator=(const StandInThread&) = delete;

    // A stand-in listening on loopback and answering with `handler`.
    test::ProviderStandIn* make(test::ProviderStandIn::Handler handler) {
        test::ProviderStandIn* made = nullptr;
        run([&] {
            m_standIns.push_back(std::make_unique<test::ProviderStandIn>());
            made = m_standIns.back().get();
            made->setHandler(std::move(handler));
        });
        return made;
    }

private:
    template <class Work>
    void run(Work work) {
        QMetaObject::invokeMethod(&m_context, std::move(work), Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_context;
    std::vector<std::unique_ptr<test::ProviderStandIn>> m_standIns;
};

}  // namespace vantle::bench
