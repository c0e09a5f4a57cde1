#pragma once

#include <QWidget>

namespace vantle {

// A collapsible section's chevron: pointing down while collapsed, up while
// expanded; secondary colour at 0.7.
class SectionChevron : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 9;

    explicit SectionChevron(QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // Degrees the down-pointing chevron is turned by.
    static double rotationFor(bool expanded) { return expanded ? 180 : 0; }

    QSize sizeHint() const override { return {kSize + 2, kSize + 2}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_expanded = false;
};

}  // namespace vantle
