/*
 * Keeps the advisor's transcript and runs its periodic check. Each timer tick takes one snapshot,
 * asks AdvisorWarningRules which kinds hold, and sends those outside their cooldown through
 * appendMessage. Greetings, questions and replies take the same path, so trimming, storing and
 * announcing happen in one place. The constructor loads thresholds and history but takes no
 * snapshot and starts no timer. Signals go out synchronously after the state they report has
 * changed, so a listener can read the model at once.
 */
#include "advisor/system_advisor_model.h"

#include "advisor/advisor_answers.h"
#include "advisor/advisor_banners.h"
#include "advisor/advisor_warning_rules.h"
#include "battery/battery_monitor.h"
#include "platform/serial_queue.h"
#include "sampling/cpu_monitor.h"
#include "sampling/gpu_monitor.h"
#include "sampling/network_monitor.h"
#include "settings/settings_keys.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace vantle {

const QString SystemAdvisorModel::kWelcomeIntro = QStringLiteral(
    "Hi — I'm your Vantle System Advisor. I read live specs from this computer and can warn you when temps, CPU, RAM, or "
    "GPU cross limits you set.");
const QString SystemAdvisorModel::kWelcomeHint = QStringLiteral(
    "Ask: \"my specs\", \"is my temp ok?\", \"memory\", or tap ⚙ for warning thresholds.");

SystemAdvisorModel::Monitors SystemAdvisorModel::Monitors::shared() {
    return {&CPUMonitor::shared(), &GPUMonitor::shared(), &BatteryMonitor::shared(), &NetworkMonitor::shared()};
}

SystemAdvisorModel& SystemAdvisorModel::shared() {
    // Kept for the life of the process, on the main thread.
    static SystemAdvisorModel* instance = [] {
        auto* model = new SystemAdvisorModel;
        // The first caller may be on another thread, and a QObject belongs to the thread that
        // created it. The move hands the model to the application's thread; without an application
        // object it stays where it was made.
        if (auto* app = QCoreApplication::instance()) model->moveToThread(app->thread());
        return model;
    }();
    return *instance;
}

SystemAdvisorModel::SystemAdvisorModel(QObject* parent) : QObject(parent), m_thresholds(AdvisorThresholds::load()) {
    loadHistory();
}

SystemAdvisorModel::SystemAdvisorModel(const Monitors& monitors, QObject* parent) : SystemAdvisorModel(parent) {
    m_monitors = monitors;
}

void SystemAdvisorModel::loadHistory() {
    const auto data = SettingsKeys::advisorHistory.stored();
    if (!data) return;
    // Shown whole; the limit applies at the next append. An unreadable value
    // stays until that append replaces it.
    if (auto stored = ChatMessage::decodeList(*data)) {
        m_messages = std::move(*stored);
        // A stored list that decodes to nothing leaves the flag false, so the first onAppear still
        // greets.
        m_didWelcome = !m_messages.isEmpty();
    }
}

void SystemAdvisorModel::setThresholds(const AdvisorThresholds& value) {
    m_thresholds = value;
    Q_EMIT thresholdsChanged();
}

void SystemAdvisorModel::setInputText(const QString& text) {
    m_inputText = text;
    Q_EMIT inputTextChanged();
}

void SystemAdvisorModel::setActiveWarnings(const QList<AdvisorWarningKind>& kinds) {
    m_activeWarnings = kinds;
    Q_EMIT activeWarningsChanged();
}

SystemSnapshot SystemAdvisorModel::snapshot() const {
    const Monitors m = m_monitors.value_or(Monitors::shared());
    return SystemSnapshot::capture(*m.cpu, *m.gpu, *m.battery, *m.network);
}

void SystemAdvisorModel::startMonitoring() {
    // Stopping comes before the check, so a call made after proactive alerts were turned off ends
    // the ticking.
    if (m_evalTimer) m_evalTimer->stop();
    if (!m_thresholds.proactiveEnabled) return;
    delete m_evalTimer;
    m_evalTimer = new QTimer(this);
    m_evalTimer->setInterval(kEvaluationIntervalMs);
    // The posted task may run after the model is gone. The QPointer then reads null and the tick
    // does nothing.
    const QPointer<SystemAdvisorModel> weak(this);
    connect(m_evalTimer, &QTimer::timeout, this, [weak] {
        // As its own task, so a firing never evaluates inside other main-thread work.
        platform::onMain([weak] {
            if (weak) weak->evaluate();
        });
    });
    m_evalTimer->start();
    evaluate();
}

void SystemAdvisorModel::stopMonitoring() {
    delete m_evalTimer;
    // The pointer must be cleared, since isMonitoring reads it and startMonitoring stops and
    // deletes what it points to.
    m_evalTimer = nullptr;
}

bool SystemAdvisorModel::isMonitoring() const { return m_evalTimer != nullptr && m_evalTimer->isActive(); }

void SystemAdvisorModel::evaluate() {
    // Checked here as well as in the overload, so no snapshot is taken while proactive alerts are
    // off.
    if (!m_thresholds.proactiveEnabled) {
        setActiveWarnings({});
        return;
    }
    evaluate(snapshot(), Clock::now());
}

void SystemAdvisorModel::evaluate(const SystemSnapshot& snapshot, Clock::time_point now) {
    if (!m_thresholds.proactiveEnabled) {
        setActiveWarnings({});
        return;
    }
    const QList<AdvisorWarningKind> holding = AdvisorWarningRules::holding(snapshot, m_thresholds);
    for (const AdvisorWarningKind kind : holding) {
        // The kind's numeric value is the index, so the array must have a slot for each
        // enumerator; adding a kind means checking its size of 7.
        std::optional<Clock::time_point>& last = m_lastWarningPosted[static_cast<size_t>(kind)];
        // A kind written at second 0 is skipped at the tick of second 88 and written again at
        // second 92. The time is kept when the condition clears, so a warning that ends and
        // returns within 90 s is not repeated.
        if (last && now - *last < kWarningCooldown) continue;
        const bool critical = AdvisorWarningRules::isCritical(kind);
        appendMessage(AdvisorWarningRules::role(kind), AdvisorWarningRules::text(kind, snapshot, m_thresholds),
                      critical);
        // Set only when a line is written: skipped evaluations do not extend the cooldown.
        last = now;
        // Banners follow a line just written, so they share its cooldown. Turning them off leaves
        // the transcript unaffected.
        if (!m_thresholds.criticalTempBannersEnabled) continue;
        if (kind == AdvisorWarningKind::tempCritical) {
            AdvisorNotificationCenter::notifyCriticalTemp(snapshot.cpu.temperature, m_thresholds.tempCritical, now);
        } else if (kind == AdvisorWarningKind::thermalPressure &&
                   snapshot.cpu.thermalState == platform::ThermalState::Critical) {
            AdvisorNotificationCenter::notifyThermalCritical(snapshot.thermalStateName(), snapshot.cpu.temperature,
                                                             now);
        }
    }
    // Also the kinds still in their cooldown: they hold.
    if (holding != m_activeWarnings) setActiveWarnings(holding);
}

void SystemAdvisorModel::appendMessage(const QString& role, const QString& text, bool isError) {
    m_messages.append(ChatMessage{QUuid::createUuid(), role, text, isError});
    // Drops the oldest lines. A stored list of 150 becomes 151 with this append, and 31 go from
    // the front.
    if (m_messages.size() > kStoredMessageLimit) m_messages.remove(0, m_messages.size() - kStoredMessageLimit);
    SettingsKeys::advisorHistory.set(ChatMessage::encodeList(m_messages));
    Q_EMIT messagesChanged();
}

void SystemAdvisorModel::welcome() {
    appendMessage(QStringLiteral("advisor"), kWelcomeIntro + QStringLiteral("\n\n") + snapshot().summary() +
                                                 QStringLiteral("\n\n") + kWelcomeHint);
}

void SystemAdvisorModel::onAppear() {
    if (!m_didWelcome && m_messages.isEmpty()) {
        // Set before the greeting, because its append emits messagesChanged and a listener could
        // lead back here.
        m_didWelcome = true;
        welcome();
    }
    startMonitoring();
}

void SystemAdvisorModel::send() {
    const QString question = m_inputText.trimmed();
    if (question.isEmpty()) return;
    // The question goes in before the reply is worked out, so the pair stays in order. It is a
    // copy, which emptying the composer does not touch.
    appendMessage(QStringLiteral("user"), question);
    setInputText(QString());
    appendMessage(QStringLiteral("advisor"), answer(question));
}

QString SystemAdvisorModel::answer(const QString& question) const {
    return AdvisorAnswers::answer(question, snapshot(), m_thresholds);
}

void SystemAdvisorModel::clearHistory() {
    m_messages.clear();
    SettingsKeys::advisorHistory.remove();
    // The greeting below does not set the flag again; the transcript it fills is what keeps
    // onAppear from greeting twice. The cooldown times survive, so a warning written shortly
    // before is not repeated into the cleared transcript.
    m_didWelcome = false;
    Q_EMIT messagesChanged();
    welcome();
}

}  // namespace vantle
