#pragma once

#include "sampling/thermal_weather_kind.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace vantle {

class PublishedChanges;
class RoleLabel;

// The Lab's one-glance strip: the thermal weather, whisper mode, the compile
// farm and the live temperature and load, then the lines that only show
// while they hold (the meeting hush, the polite peer easing the sampling,
// the urgency). On a faint orange plate. Its height holds every line, shown
// or not: the presets right below it never move under the pointer.
class LabStatusStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 10;
    static constexpr int kSpacing = 4;
    static constexpr double kCornerRadius = 10;
    // The meeting hush, the peer and the urgency.
    static constexpr int kConditionalLines = 3;

    struct Inputs {
        ThermalWeatherKind weather = ThermalWeatherKind::clear;
        bool whisperOn = false;
        QString whisperStatus;
        bool building = false;
        bool coolingDown = false;
        double temperature = 0;
        double totalUsage = 0;
        bool cloaked = false;
        bool peerEnabled = false;
        bool peerActive = false;
        QString peerName;
        bool farmBoosting = false;
        bool uiVisible = false;
    };
    struct Lines {
        QString weather;
        QString whisperWord;
        QString farmWord;
        bool farmBuilding = false;  // the farm word in semibold orange
        QString readout;
        bool meetingHush = false;
        std::optional<QString> peer;
        std::optional<QString> urgency;
        bool operator==(const Lines&) const = default;
    };
    static inline const QString kMeetingHush = QStringLiteral("Meeting hush active");

    static Lines linesFor(const Inputs& in);
    // The live inputs around this whisper status.
    static Inputs currentInputs(const QString& whisperStatus);

    explicit LabStatusStrip(QWidget* parent = nullptr);

    // Reads the live state again; the tab hands in its whisper status.
    void refresh(const QString& whisperStatus);
    void setLines(const Lines& lines);
    const Lines& lines() const { return m_lines; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void reserveHeight();

    RoleLabel* m_weather;
    RoleLabel* m_whisperWord;
    RoleLabel* m_farmWord;
    RoleLabel* m_readout;
    RoleLabel* m_meetingHush;
    RoleLabel* m_peer;
    RoleLabel* m_urgency;
    Lines m_lines;
};

}  // namespace vantle
