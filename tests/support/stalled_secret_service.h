#pragma once

#include "support/fake_service_host.h"
#include "support/private_bus.h"

#include <QString>

#include <atomic>
#include <memory>

namespace vantle::test {

class StalledSecretObject;

// A Secret Service (org.freedesktop.secrets) on a private session bus of its
// own that never answers a keyring job. Half-answering, it answers the
// questions a careful client asks first (an open default collection, one open
// item for every search) and holds everything else, the keyring library's
// session and secrets included; silent, it holds every call. A held call is
// never answered: its caller waits out its own time-out. Install it before
// the code under test first touches the session bus.
class StalledSecretService {
public:
    enum class Behaviour { halfAnswering, silent };
    explicit StalledSecretService(Behaviour behaviour);
    ~StalledSecretService();
    StalledSecretService(const StalledSecretService&) = delete;
    StalledSecretService& operator=(const StalledSecretService&) = delete;

    bool isRunning() const;
    const QString& busAddress() const { return m_bus.address(); }
    // How many calls it has held so far.
    int heldCalls() const { return m_held->load(); }

private:
    PrivateBus m_bus;
    std::shared_ptr<std::atomic<int>> m_held;
    std::unique_ptr<FakeServiceHost> m_host;
};

}  // namespace vantle::test
