#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>

namespace vantle::platform {

// The one path for what a service says on its own: its signals and the owner
// changes of its name. The first change is heard at once; then the service is
// not listened to for a pause, and asked once for its state after it (the last
// value wins). Listening again lets a flood's backlog in, so each change heard
// within a pause's length of listening again doubles the pause, up to
// kLongestPauseMs; after a pause's length of quiet the next change gets the
// first pause again. A flood costs one signal and one call per pause.
// Lives on the thread that creates it, which needs an event loop.
class ServiceSignalGate : public QObject {
public:
    static constexpr int kPauseMs = 1000;
    static constexpr int kLongestPauseMs = 32000;

    // `listen(true)` hooks up the service's signals and owner watch, `listen(false)`
    // unhooks them, so that the bus routes none here; `catchUp` asks the service
    // for its state.
    ServiceSignalGate(std::function<void(bool on)> listen, std::function<void()> catchUp, QObject* parent = nullptr);

    // Listens and asks once.
    void start();
    // Whether a change heard now is to be applied; one that is begins a pause.
    bool admit();
    // The pause under way; 0 while listening.
    int pauseMs() const { return m_paused ? m_pauseMs : 0; }
    // The pause after one of `pauseMs`, for a change heard while the flood
    // still went on (within that long of listening again) or after quiet.
    static int nextPauseMs(int pauseMs, bool stillFlooding);

private:
    const std::function<void(bool)> m_listen;
    const std::function<void()> m_catchUp;
    bool m_paused = false;
    int m_pauseMs = kPauseMs;
    QElapsedTimer m_listening;
};

}  // namespace vantle::platform
