#pragma once

#include <QWidget>

namespace vantle {

// A collapsible section's chevron: pointing down while collapsed, up while
// expanded, turning with the section's fold; secondary colour at 0.7.
class SectionChevron : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 9;

    explicit SectionChevron(QWidget* parent = nullptr);

    // 0 collapsed, 1 expanded, in between while the fold moves.
    double openness() const { return m_openness; }
    void setOpenness(double openness);
    // Degrees the down-pointing chevron is turned by.
    static double rotationFor(double openness) { return 180 * openness; }

    QSize sizeHint() const override { return {kSize + 2, kSize + 2}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_openness = 0;
};

}  // namespace vantle
