#pragma once

#include "support/fake_service_host.h"

#include <QString>

#include <atomic>
#include <memory>

namespace vantle::test {

// A service that holds its name on a bus and never answers a call, as a
// daemon stuck on something else looks to its callers. It counts the calls
// it was sent. When it goes, the bus answers them with an error.
class SilentServiceHost {
public:
    SilentServiceHost(const QString& busAddress, const QString& serviceName);

    bool isRegistered() const { return m_host.isRegistered(); }
    int calls() const { return m_calls->load(); }

private:
    std::shared_ptr<std::atomic<int>> m_calls = std::make_shared<std::atomic<int>>(0);
    FakeServiceHost m_host;
};

}  // namespace vantle::test
