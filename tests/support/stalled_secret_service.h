#pragma once

#include "support/fake_service_host.h"
#include "support/private_bus.h"

#include <QString>

#include <atomic>
#include <ostream>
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
    // How long a call to it waits before it is given up: the keyring job's
    // limit when it answers the questions asked first, the first question's
    // when it is silent.
    static int callLimitMs(Behaviour behaviour);
    // The most one call to it may take before it is given up: a few seconds.
    static constexpr int kGivenUpWithinMs = 5000;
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

// Its name in a test's name and output.
const char* nameOf(StalledSecretService::Behaviour behaviour);
inline void PrintTo(StalledSecretService::Behaviour behaviour, std::ostream* out) { *out << nameOf(behaviour); }

}  // namespace vantle::test
