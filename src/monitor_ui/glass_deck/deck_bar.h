#pragma once

#include <QColor>
#include <QWidget>

namespace vantle {

// The deck's thin gauge: a faint capsule track over the whole width and a
// capsule fill from the leading edge, never thinner than a stub.
class DeckBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 8;
    static constexpr double kMinimumFill = 4;

    // The fill's width in a track `trackWidth` wide: the share of the track,
    // all of it from 1 up, nothing below 0 or for a non-number, but never
    // less than the stub (which then overhangs a narrower track).
    static double fillWidth(double fraction, double trackWidth);

    DeckBar(double fraction, const QColor& color, QWidget* parent = nullptr);

    double fraction() const { return m_fraction; }
    const QColor& color() const { return m_color; }
    void set(double fraction, const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    QColor m_color;
};

}  // namespace vantle
