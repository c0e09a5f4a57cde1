#pragma once

#include "ui_kit/pressable_view.h"
#include "ui_kit/ui_metrics.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace vantle {

class RollingText;

// A narrow tile of the stat grid: a small title, a large coloured reading that
// rolls when it changes, and its unit under it. The whole tile takes presses.
class StatCell : public PressableView {
    Q_OBJECT
public:
    static constexpr double kSpacing = 3;
    static constexpr double kTitleTracking = 0.5;
    static constexpr double kTitleMinimumScale = 0.85;
    static constexpr double kValueMinimumScale = 0.8;
    static constexpr double kUnitMinimumScale = 0.85;

    struct Content {
        QString title;
        QString value;
        QString unit;
        QColor color;
    };
    struct Frames {
        QRectF title;
        QRectF value;
        QRectF unit;
    };
    // Three centred lines, 3 points apart, in the middle of the tile.
    static Frames framesFor(const QSizeF& size, double titleHeight, double valueHeight, double unitHeight);

    explicit StatCell(const Content& content, std::function<void()> action = {}, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    void setContent(const Content& content);

    Frames frames() const;
    QFont titleFont() const;
    QFont valueFont() const;
    QFont unitFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What a paint draws with, kept while the size and the metrics stay:
    // every frame of a roll paints the tile.
    struct Look {
        QSize size;
        UIMetrics metrics;
        QFont title;
        QFont value;
        QFont unit;
        Frames frames;
    };
    const Look& look() const;

    Content m_content;
    RollingText* m_value;
    mutable std::optional<Look> m_look;
};

}  // namespace vantle
