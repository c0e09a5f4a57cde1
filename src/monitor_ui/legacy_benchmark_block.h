#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace vantle {

class BenchmarkRunner;
class MinimalButton;
class RoleLabel;
class StressTester;

// The legacy style's benchmark block: the heading with the running stage,
// the single- and multi-core scores beside the Run button, and a thin
// progress bar while a run is under way.
class LegacyBenchmarkBlock : public QWidget {
    Q_OBJECT
public:
    // "%.0f", or "—" while there is no score.
    static QString scoreText(std::optional<double> score);

    LegacyBenchmarkBlock(BenchmarkRunner& bench, StressTester& stress, QWidget* parent = nullptr);

    MinimalButton* button() const { return m_button; }
    RoleLabel* stageLabel() const { return m_stage; }
    RoleLabel* singleCoreLabel() const { return m_single; }
    RoleLabel* multiCoreLabel() const { return m_multi; }
    QWidget* progressBar() const { return m_progress; }

private:
    void refresh();

    BenchmarkRunner& m_bench;
    StressTester& m_stress;
    RoleLabel* m_stage;
    RoleLabel* m_single;
    RoleLabel* m_multi;
    MinimalButton* m_button;
    QWidget* m_progress;
};

}  // namespace vantle
