#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace vantle {

// One line of the deck's fixed-size text, cut with an ellipsis when short of
// room. Its colour is the palette's primary or secondary text, or its own;
// with a gradient end it is painted from that colour to the end, left to right.
class DeckText : public QWidget {
    Q_OBJECT
public:
    enum class Tone { primary, secondary, custom };

    DeckText(const QString& text, const QFont& font, Tone tone, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);  // the custom tone
    QColor color() const;
    void setOpacity(double opacity);
    void setGradientEnd(const QColor& end);
    // Keeps the width its text needs as its minimum (else it may be cut).
    void setElided(bool elided);
    // Leading unless told otherwise (trailing or centred, in a box wider than the text).
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    Tone m_tone;
    QColor m_color;
    QColor m_gradientEnd;
    double m_opacity = 1;
    bool m_elided = false;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

}  // namespace vantle
