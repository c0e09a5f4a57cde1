#pragma once

#include <QWidget>

namespace vantle {

class BenchmarkRunner;
class MinimalButton;
class RoleLabel;
class StressTester;

// The legacy style's stress row: "Stress", the time the load has run, and
// the Start / Stop button. Follows the stress tester and the benchmark.
class LegacyStressRow : public QWidget {
    Q_OBJECT
public:
    // Minutes and seconds, "%02d:%02d"; minutes grow past two digits.
    static QString elapsedText(int seconds);

    LegacyStressRow(StressTester& stress, BenchmarkRunner& bench, QWidget* parent = nullptr);

    MinimalButton* button() const { return m_button; }
    // Shown while the load runs.
    RoleLabel* elapsedLabel() const { return m_elapsed; }

private:
    void refresh();

    StressTester& m_stress;
    BenchmarkRunner& m_bench;
    RoleLabel* m_elapsed;
    MinimalButton* m_button;
};

}  // namespace vantle
