#pragma once

#include "advisor/advisor_thresholds.h"
#include "advisor/advisor_warning_kind.h"
#include "advisor/system_snapshot.h"
#include "foundation/chat_message.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <optional>

class QTimer;

namespace vantle {

class BatteryMonitor;
class CPUMonitor;
class GPUMonitor;
class NetworkMonitor;

// The store behind the Advisor tab: its stored transcript, the composer's
// text, the working copy of the user's thresholds and the proactive
// monitoring, a 4 s evaluation on the main loop that writes each warning kind
// at most once per 90 s (on the monotonic clock, whatever the wall clock
// does) and asks for banners on critical heat. Main thread only.
class SystemAdvisorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(vantle::AdvisorThresholds thresholds READ thresholds WRITE setThresholds NOTIFY thresholdsChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
public:
    static constexpr int kEvaluationIntervalMs = 4000;
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kWarningCooldown{90};
    static constexpr int kStoredMessageLimit = 120;
    static const QString kWelcomeIntro;
    static const QString kWelcomeHint;

    // The monitors a snapshot reads.
    struct Monitors {
        const CPUMonitor* cpu;
        const GPUMonitor* gpu;
        const BatteryMonitor* battery;
        const NetworkMonitor* network;
        static Monitors shared();
    };

    static SystemAdvisorModel& shared();
    // Thresholds and transcript as stored; no timer runs until monitoring
    // starts. Without monitors, snapshots read the shared ones.
    explicit SystemAdvisorModel(QObject* parent = nullptr);
    explicit SystemAdvisorModel(const Monitors& monitors, QObject* parent = nullptr);

    const AdvisorThresholds& thresholds() const { return m_thresholds; }
    void setThresholds(const AdvisorThresholds& value);
    const QList<ChatMessage>& messages() const { return m_messages; }
    const QString& inputText() const { return m_inputText; }
    void setInputText(const QString& text);
    // The kinds that held at the last evaluation, in case order.
    const QList<AdvisorWarningKind>& activeWarnings() const { return m_activeWarnings; }
    bool didWelcome() const { return m_didWelcome; }

    // Stops the running timer; with proactive alerts on, starts a fresh one and
    // evaluates at once. With them off the stopped timer stays, inert.
    void startMonitoring();
    // Stops the timer and lets it go (the activity gate, when the UI hides).
    void stopMonitoring();
    // One evaluation of a fresh snapshot, now.
    void evaluate();
    // One evaluation of the given readings at the given time.
    void evaluate(const SystemSnapshot& snapshot, Clock::time_point now);

    // The Advisor tab was shown: greets once, then (re)starts the monitoring.
    void onAppear();
    void welcome();
    // Asks the composer's text, trimmed; an empty question does nothing.
    void send();
    void clearHistory();
    // The reply to a trimmed question, from a fresh snapshot.
    QString answer(const QString& question) const;
    void appendMessage(const QString& role, const QString& text, bool isError = false);

    SystemSnapshot snapshot() const;
    // The evaluation timer: none before the first start and after a stop.
    const QTimer* evalTimer() const { return m_evalTimer; }
    bool isMonitoring() const;

Q_SIGNALS:
    void thresholdsChanged();
    void messagesChanged();
    void inputTextChanged();
    void activeWarningsChanged();

private:
    void setActiveWarnings(const QList<AdvisorWarningKind>& kinds);
    void loadHistory();

    std::optional<Monitors> m_monitors;
    AdvisorThresholds m_thresholds;
    QList<ChatMessage> m_messages;
    QString m_inputText;
    QList<AdvisorWarningKind> m_activeWarnings;
    // When a warning of each kind was last written; this run only.
    std::array<std::optional<Clock::time_point>, 7> m_lastWarningPosted;
    bool m_didWelcome = false;
    QTimer* m_evalTimer = nullptr;  // a child of the model
};

}  // namespace vantle
