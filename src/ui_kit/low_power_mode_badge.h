#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

namespace vantle {

// The small green "Low Power" pill with a leaf ("LP" when compact). It draws
// itself whenever it is shown; the screens show it only while the power-saver
// profile is on.
class LowPowerModeBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCornerRadius = 20;

    struct Style {
        QString text;
        double spacing;
        double symbolSize;
        double horizontalPadding;
        double verticalPadding;
    };
    static Style styleFor(bool compact);
    static QColor badgeGreen();
    static QString toolTipText();
    // The leaf symbol filling a square.
    static QPainterPath leaf(const QRectF& square);

    explicit LowPowerModeBadge(bool compact = false, QWidget* parent = nullptr);

    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);
    QRectF symbolRect() const;
    QRectF textRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    double contentHeight() const;

    bool m_compact;
};

}  // namespace vantle
