#pragma once

#include <QWidget>

namespace vantle {

class CPUMonitor;
class RoleLabel;

// One line under the header saying the temperatures shown are estimated, on
// a faint wash of the accent colour.
class EstimatedTempBanner : public QWidget {
    Q_OBJECT
public:
    explicit EstimatedTempBanner(QWidget* parent = nullptr);

    // Keeps `row` (the banner, or whatever holds it) shown exactly while the
    // temperature `cpu` publishes is an estimate, from now on.
    static void showWhileEstimated(QWidget* row, const CPUMonitor& cpu);

    RoleLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RoleLabel* m_label;
};

}  // namespace vantle
