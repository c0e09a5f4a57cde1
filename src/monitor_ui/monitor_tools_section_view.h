#pragma once

#include "monitor_ui/monitor_section.h"

#include <optional>

namespace vantle {

class BenchmarkRunner;
class BTCPriceMonitor;
class MinimalButton;
class MonitorRow;
class RoleLabel;
class StressTester;

// The modern style's tools section: the Bitcoin price once known, the stress
// test's Start / Stop and the benchmark's Run with its scores. While one tool
// runs the other cannot start; a running load can always be stopped.
class MonitorToolsSectionView : public MonitorSection {
    Q_OBJECT
public:
    // "1-core " and the single-core score, " · multi " and the multi-core score; "—" for none.
    static QString scoresText(std::optional<double> singleCore, std::optional<double> multiCore);

    MonitorToolsSectionView(BTCPriceMonitor& btc, StressTester& stress, BenchmarkRunner& bench,
                            QWidget* parent = nullptr);

    MonitorRow* bitcoinRow() const { return m_bitcoin; }
    MinimalButton* stressButton() const { return m_stressButton; }
    MinimalButton* benchmarkButton() const { return m_benchButton; }
    RoleLabel* scoresLabel() const { return m_scores; }

private:
    void refresh() override;
    void applyTexts() override;

    BTCPriceMonitor& m_btc;
    StressTester& m_stress;
    BenchmarkRunner& m_bench;
    MonitorRow* m_bitcoin;
    RoleLabel* m_stressLabel;
    MinimalButton* m_stressButton;
    RoleLabel* m_benchLabel;
    RoleLabel* m_scores;
    MinimalButton* m_benchButton;
};

}  // namespace vantle
