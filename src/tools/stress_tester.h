#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace vantle {

// Puts the whole CPU under load on demand: one busy-spinning thread per
// logical core until stopped, with a seconds counter for the UI.
class StressTester : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(int elapsedSeconds READ elapsedSeconds NOTIFY elapsedSecondsChanged)

public:
    // What a start reads of the other subsystems; the shared tester reads the
    // CPU monitor, the battery monitor and the low-battery automation.
    struct Inputs {
        std::function<int()> logicalCores;
        std::function<bool()> stressToolsMuted;
        std::function<int()> batteryLevelPercent;
        std::function<void(int levelPercent, bool critical)> postLowBatteryNotice;
    };

    // The name every worker thread carries.
    static inline const char* const kWorkerThreadName = "kelvas.stress";

    static StressTester& shared();
    explicit StressTester(Inputs inputs);
    // Stops the load and joins the workers.
    ~StressTester() override;

    // Main thread. Does nothing while running; refuses, with the low-battery
    // notice, while the stress tools are muted.
    void start();
    // Main thread. Ends every worker and waits for it: when this returns the
    // load is gone. Also called at quit.
    void stop();

    bool isRunning() const { return m_isRunning; }
    int elapsedSeconds() const { return m_elapsedSeconds; }

Q_SIGNALS:
    void isRunningChanged();
    void elapsedSecondsChanged();

private:
    void setIsRunning(bool value);
    void setElapsedSeconds(int value);

    const Inputs m_inputs;
    // Published: main thread only.
    bool m_isRunning = false;
    int m_elapsedSeconds = 0;
    // Written on the main thread while every worker reads it on every pass.
    std::atomic<bool> m_stopFlag{false};
    QTimer m_timer;
    std::vector<std::thread> m_workers;
};

}  // namespace vantle
