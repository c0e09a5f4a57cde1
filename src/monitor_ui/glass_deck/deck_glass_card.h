#pragma once

#include "monitor_ui/glass_deck/deck_backdrop.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

class QBoxLayout;

namespace vantle {

// A frosted-glass card around any content: the content inset by 14 points on
// a rounded pane of the backdrop blurred, a thin light stroke, and a soft
// shadow below (drawn by the backdrop, since it falls outside the card). The
// card is as wide as its content, unless the content stretches.
class DeckGlassCard : public QWidget, public DeckShadowCaster {
    Q_OBJECT
public:
    static constexpr int kInset = 14;
    static constexpr double kCornerRadius = 16;
    static constexpr double kStrokeWidth = 1.1;
    static constexpr double kShadowRadius = 12;
    static constexpr double kShadowOffsetY = 6;

    // Takes `content` as its child.
    explicit DeckGlassCard(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // Whether the content stretches across (a flexible space in a row of it).
    bool contentStretches() const;
    // In `column` the card spans the width while its content stretches, else
    // it keeps to its content's width at the leading edge; followed as the
    // content changes.
    void placeIn(QBoxLayout* column);

    // The card's outline.
    static QPainterPath shape(const QSizeF& size);
    // Where the shadow of the card at `at` lands, and its picture, made once per size.
    QRect shadowRect(const QRect& at) const override;
    const QPixmap& shadow(double scale) const override;
    // The stroke, made once per size.
    static const QPixmap& stroke(const QSize& size, double scale);
    // The light wash of the material over the blurred backdrop.
    static QColor materialWash(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pane with its stroke, remade only when the card's size, its place
    // over the backdrop (a scroll), the backdrop or the appearance changed.
    struct Pane {
        QPixmap picture;
        QSize size;
        QPoint inFrame;
        qint64 source = 0;
        bool dark = false;
        double scale = 0;
    };
    const QPixmap& pane();

    void align();

    QWidget* m_content;
    QBoxLayout* m_column = nullptr;
    std::optional<bool> m_spans;
    Pane m_pane;
};

}  // namespace vantle
