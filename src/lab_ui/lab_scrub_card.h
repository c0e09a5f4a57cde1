#pragma once

#include "lab/lab_metric_sample.h"

#include <QDateTime>
#include <QWidget>

class QSlider;

namespace vantle {

class LabCardHost;
class LabTimeScrubStore;
class MinimalButton;
class RoleLabel;

// The last minute and a half of load, temperature and package power as a
// strip of bars coloured by load, a slider to pick one sample and the picked
// sample's age and readings. "Jump to now" returns to the live end.
class LabScrubCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 28;
    static constexpr double kDimmedOpacity = 0.55;
    static inline const QString kCollecting = QStringLiteral("Collecting samples…");
    static inline const QString kNeedMore = QStringLiteral("Need a few more seconds of history to scrub…");

    // "t−2s · CPU 41% · 63°C · 7.5 W"; an age below zero (the clock set back) is 0.
    static QString readout(const LabMetricSample& sample, const QDateTime& now);
    // Each of n bars in a strip this wide: 1 point apart, at least 1 wide.
    static double barWidth(double stripWidth, int count);
    // The bar the scrub position stands on: the nearest whole index, halves away from zero.
    static int highlightedIndex(double scrubIndex);

    LabScrubCard(LabCardHost& host, LabTimeScrubStore& store, QWidget* parent = nullptr);

    QWidget* strip() const { return m_strip; }
    QSlider* slider() const { return m_slider; }
    RoleLabel* collecting() const { return m_collecting; }
    RoleLabel* needMore() const { return m_needMore; }
    RoleLabel* readoutLabel() const { return m_readout; }
    MinimalButton* jumpButton() const { return m_jump; }

private:
    void sync();
    void applyLanguage();

    LabTimeScrubStore& m_store;
    RoleLabel* m_title;
    RoleLabel* m_hint;
    MinimalButton* m_jump;
    RoleLabel* m_collecting;
    QWidget* m_strip;
    QSlider* m_slider;
    RoleLabel* m_needMore;
    RoleLabel* m_readout;
};

}  // namespace vantle
