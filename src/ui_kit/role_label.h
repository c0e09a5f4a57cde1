#pragma once

#include "ui_kit/fitted_text.h"
#include "ui_kit/font_role.h"

#include <QColor>
#include <QFont>
#include <QLabel>

namespace vantle {

// A plain-text label in a text role of the metrics above it, in the primary
// or secondary text colour or a colour of its own. It follows metric, theme
// and palette changes. One line may be cut at the tail instead of wrapping.
class RoleLabel : public QLabel {
    Q_OBJECT
public:
    enum class Tone { primary, secondary, custom };

    RoleLabel(const QString& text, FontRole role, QFont::Weight weight = QFont::Normal, Tone tone = Tone::primary,
              QWidget* parent = nullptr);

    void setColor(const QColor& color);  // the custom tone
    // Back to a tone of the theme, which follows appearance changes.
    void setTone(Tone tone);
    QColor color() const;
    void setOpacity(double opacity);
    // One line, cut with an ellipsis where it does not fit; no width of its own.
    void setElided(bool elided);
    // An elided label first shrinks its font down to `scale` of its size.
    void setMinimumScale(double scale);
    // The line and font an elided label draws in its present width.
    FittedText shownText() const;
    void setRole(FontRole role, QFont::Weight weight);
    // For a reading that changes often: the label keeps the size its text
    // needs (or `width` when positive, with the text's height) as a fixed
    // size, so a new reading of the same size asks no layout pass of the
    // whole panel; at least as wide as `widest` in the label's font, so a
    // reading whose width moves with its digits keeps one size.
    void setReading(const QString& text, int width = 0, const QString& widest = QString());

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStyle();
    void fixToText();
    QSize textSize() const;

    FontRole m_role;
    QFont::Weight m_weight;
    Tone m_tone;
    QColor m_color;
    double m_opacity = 1;
    bool m_elided = false;
    double m_minimumScale = 1;
    bool m_reading = false;
    int m_readingWidth = 0;
    QString m_readingWidest;
};

}  // namespace vantle
