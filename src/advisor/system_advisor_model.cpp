#include "advisor/system_advisor_model.h"

#include "platform/serial_queue.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace vantle {

SystemAdvisorModel& SystemAdvisorModel::shared() {
    // Kept for the life of the process, on the main thread.
    static SystemAdvisorModel* instance = [] {
        auto* model = new SystemAdvisorModel;
        if (auto* app = QCoreApplication::instance()) model->moveToThread(app->thread());
        return model;
    }();
    return *instance;
}

SystemAdvisorModel::SystemAdvisorModel(QObject* parent) : QObject(parent), m_thresholds(AdvisorThresholds::load()) {}

void SystemAdvisorModel::setThresholds(const AdvisorThresholds& value) {
    m_thresholds = value;
    Q_EMIT thresholdsChanged();
}

void SystemAdvisorModel::startMonitoring() {
    if (m_evalTimer) m_evalTimer->stop();
    if (!m_thresholds.proactiveEnabled) return;
    delete m_evalTimer;
    m_evalTimer = new QTimer(this);
    m_evalTimer->setInterval(kEvaluationIntervalMs);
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
    m_evalTimer = nullptr;
}

bool SystemAdvisorModel::isMonitoring() const { return m_evalTimer != nullptr && m_evalTimer->isActive(); }

// The warnings and their banners come with the Advisor tab; until then an
// evaluation compares nothing.
void SystemAdvisorModel::evaluate() {}

}  // namespace vantle
