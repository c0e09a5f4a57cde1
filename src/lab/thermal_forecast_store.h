#pragma once

#include "platform/wake_sharing.h"
#include "sampling/reading_history.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

namespace vantle {

// Fits a straight line through the last 15 minutes of CPU temperatures (one
// sample every 20 s) and projects it the stored horizon ahead, with a
// one-line outlook. Main thread.
class ThermalForecastStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(double slopePerMin READ slopePerMin NOTIFY slopePerMinChanged)
    Q_PROPERTY(double forecastTemp READ forecastTemp NOTIFY forecastTempChanged)
    Q_PROPERTY(QString outlook READ outlook NOTIFY outlookChanged)
    Q_PROPERTY(QString outlookEmoji READ outlookEmoji NOTIFY outlookEmojiChanged)
public:
    static constexpr int kMaxSamples = 45;
    static constexpr std::chrono::milliseconds kTickInterval{20000};
    // A horizon outside this range is brought into it: a day ahead is
    // already more than a line through 15 minutes can say.
    static constexpr double kMinHorizonMin = 0;
    static constexpr double kMaxHorizonMin = 24 * 60;
    static constexpr double kMinTemp = 20;
    static constexpr double kMaxTemp = 110;

    static ThermalForecastStore& shared();
    ThermalForecastStore() = default;

    double slopePerMin() const { return m_slopePerMin; }
    double forecastTemp() const { return m_forecastTemp; }
    const QString& outlook() const { return m_outlook; }
    const QString& outlookEmoji() const { return m_outlookEmoji; }
    const QList<double>& temps() const { return m_temps.list(); }

    // Ticks at once and then every 20 s; a second start does nothing. The
    // samples stay across a stop.
    void start();
    void stop();
    bool isStarted() const { return m_timer != nullptr; }
    void tick();
    // One tick with the temperature and the horizon in minutes as stored.
    void tickWith(double temperature, double storedHorizonMin);

    // The stored horizon as the forecast uses it: the default when it is
    // not finite, else clamped to the range above.
    static double horizonFrom(double stored);
    // °C per minute of the least-squares line through the samples, 20 s apart.
    static double slopeOf(const QList<double>& temps);
    struct Outlook {
        QString text;
        QString emoji;
    };
    // The outlook for a slope in °C per minute, a forecast and a horizon.
    static Outlook outlookFor(double slopePerMin, double forecastTemp, double horizonMin);

Q_SIGNALS:
    void slopePerMinChanged();
    void forecastTempChanged();
    void outlookChanged();
    void outlookEmojiChanged();
    // Once after every tick's values are set.
    void ticked();

private:
    void publish(double slope, double forecast, QString outlook, QString emoji);

    ReadingHistory<double> m_temps{kMaxSamples};
    platform::SharedWakeTimer* m_timer = nullptr;
    double m_slopePerMin = 0;
    double m_forecastTemp = 0;
    QString m_outlook = QStringLiteral("—");
    QString m_outlookEmoji = QStringLiteral("🌤️");
};

}  // namespace vantle
