#pragma once

#include <QObject>

#include <atomic>

namespace vantle {

// Watches for another monitoring tool and lets the monitors sample more slowly
// while one runs. The watching itself is not running yet: no peer is reported.
class PolitePeer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPeerActive READ isPeerActive NOTIFY isPeerActiveChanged)
public:
    static PolitePeer& shared();
    // The stored switch; on when absent.
    static bool isEnabled();

    bool isPeerActive() const { return m_isPeerActive.load(); }

    // Started at launch. The scan is not built yet: starting publishes that
    // nothing is running.
    void start();

Q_SIGNALS:
    void isPeerActiveChanged();

private:
    PolitePeer();
    // Tells sampling whether it should yield to a running peer.
    void publishPeer();
    std::atomic<bool> m_isPeerActive{false};
};

}  // namespace vantle
