#pragma once

#include "ui_kit/fitted_text.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace vantle {

// A coloured tile of the glass deck: a small title in upper case over a large
// value, with its unit on the value's baseline. Only draws; the deck makes a
// tile pressable where it opens a popup.
class DeckMetricTile : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInset = 12;
    static constexpr double kRowSpacing = 6;
    static constexpr double kUnitSpacing = 4;
    static constexpr double kCornerRadius = 14;
    static constexpr double kValueMinimumScale = 0.7;

    struct Content {
        QString title;
        QString value;
        QString unit;  // empty: no unit text
        QColor color;
        bool operator==(const Content&) const = default;
    };

    // Where the texts go in a tile `width` wide: the value shrinks, then is
    // cut, so that it and the unit fit the line.
    struct Layout {
        QRectF title;
        FittedText value;
        QPointF valueOrigin;  // on the baseline
        QPointF unitOrigin;   // on the same baseline; unused without a unit
        double height = 0;
    };
    static Layout layoutFor(const Content& content, double width);

    explicit DeckMetricTile(const Content& content, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    void setContent(const Content& content);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Its tinted rounded pane, made again only for a new size or colour: a
    // shape that size filled with antialiasing costs more than the texts.
    const QPixmap& background();

    Content m_content;
    QPixmap m_background;
    QColor m_backgroundColor;
};

}  // namespace vantle
