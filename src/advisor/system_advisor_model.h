#pragma once

#include "advisor/advisor_thresholds.h"

#include <QObject>

class QTimer;

namespace vantle {

// The store behind the Advisor tab: the working copy of the user's thresholds
// and the proactive monitoring, a 4 s evaluation timer on the main loop.
// Main thread only.
class SystemAdvisorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(vantle::AdvisorThresholds thresholds READ thresholds WRITE setThresholds NOTIFY thresholdsChanged)
public:
    static constexpr int kEvaluationIntervalMs = 4000;

    static SystemAdvisorModel& shared();
    // Thresholds as stored; no timer runs until monitoring starts.
    explicit SystemAdvisorModel(QObject* parent = nullptr);

    const AdvisorThresholds& thresholds() const { return m_thresholds; }
    void setThresholds(const AdvisorThresholds& value);

    // Stops the running timer; with proactive alerts on, starts a fresh one and
    // evaluates at once. With them off the stopped timer stays, inert.
    void startMonitoring();
    // Stops the timer and lets it go.
    void stopMonitoring();
    // One evaluation of the warnings against the thresholds.
    void evaluate();

    // The evaluation timer: none before the first start and after a stop.
    const QTimer* evalTimer() const { return m_evalTimer; }
    bool isMonitoring() const;

Q_SIGNALS:
    void thresholdsChanged();

private:
    AdvisorThresholds m_thresholds;
    QTimer* m_evalTimer = nullptr;  // a child of the model
};

}  // namespace vantle
