#pragma once

#include <QObject>
#include <QString>

namespace vantle {

// A short burst of work on one core, 0.5 to 2 s, so the user can watch the
// sensors react. One blip at a time. Main thread; the burn runs on Qt's
// global pool.
class ChaosBlip : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(QString lastNote READ lastNote NOTIFY lastNoteChanged)
public:
    static constexpr double kMinSeconds = 0.5;
    static constexpr double kMaxSeconds = 2.0;

    static ChaosBlip& shared();
    ChaosBlip() = default;

    bool isRunning() const { return m_isRunning; }
    const QString& lastNote() const { return m_lastNote; }

    // Ignored while a blip runs. The duration is clamped; one that is no
    // number is the shortest.
    void run(double seconds);
    void finishBlip(double seconds);

    static double clampedSeconds(double seconds);

Q_SIGNALS:
    void isRunningChanged();
    void lastNoteChanged();

private:
    void setRunning(bool running);
    void setNote(QString note);

    bool m_isRunning = false;
    QString m_lastNote;
};

}  // namespace vantle
