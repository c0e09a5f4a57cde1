#pragma once

#include <QStringList>
#include <QWidget>

namespace vantle {

// A row of segments of which at most one is selected. `activated` follows a
// press or an arrow key of the user's only; setting the selection from code
// sends nothing. It takes the keyboard focus: the arrows pick the segment
// beside, Home and End the first and the last.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(const QStringList& titles, QWidget* parent = nullptr);

    const QStringList& titles() const { return m_titles; }
    int currentIndex() const { return m_current; }
    // -1: none selected.
    void setCurrentIndex(int index);
    // The segment under a point of the widget, -1 outside every segment.
    int segmentAt(const QPointF& point) const;
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QFont segmentFont(bool selected) const;

    QStringList m_titles;
    int m_current = -1;
};

}  // namespace vantle
