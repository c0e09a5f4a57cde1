#pragma once

#include <QString>
#include <QWidget>

#include <array>

namespace vantle {

class CPUMonitor;
class GPUMonitor;

// The game overlay's face: CPU load, GPU load, temperature and memory in four
// columns on a dark rounded plate, drawn with the default metrics (no metrics
// reader wraps the overlay). It re-renders whenever the CPU or GPU monitor
// publishes one of its values; it has no timer of its own.
class OverlayHUDView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnSpacing = 14;
    static constexpr int kHorizontalPadding = 12;
    static constexpr int kVerticalPadding = 8;
    static constexpr int kCornerRadius = 8;

    OverlayHUDView(CPUMonitor& cpu, GPUMonitor& gpu, QWidget* parent = nullptr);

    static constexpr std::array<const char*, 4> kLabels{"CPU", "GPU", "TEMP", "RAM"};
    // The four value texts: loads capped at 100 ("%.0f%%"), the temperature
    // uncapped ("%.0f°"), memory used and free in GB ("%.1f/%.1fGB"); a
    // reading that is not a number shows "—".
    static std::array<QString, 4> valueTexts(double cpuLoad, double gpuLoad, double temperature, double usedGB,
                                             double freeGB);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout;
    Layout layout() const;
    QRect plateRect(const Layout& parts) const;
    // Without a compositor nothing shows through the window around the plate,
    // so the window takes the plate's shape instead.
    void updateShape();

    CPUMonitor& m_cpu;
    GPUMonitor& m_gpu;
};

}  // namespace vantle
