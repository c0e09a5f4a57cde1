#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace vantle {

// A one-line capsule of the chat: an optional symbol, a text and an optional
// trailing symbol. The text is painted as written, never read as markup.
// The same look serves as a button, a menu's face or a plain label.
class ChatPill : public QAbstractButton {
    Q_OBJECT
public:
    struct Style {
        double textSize = 11.5;
        QFont::Weight weight = QFont::Medium;
        double symbolSize = 10;
        double padH = 9;
        double padV = 5;
        QColor text;
        QColor fill;
        QColor stroke;  // none when invalid
    };
    // The composer's pill: secondary text on a chip with an outline.
    static Style composerStyle();
    // The header's pill: semibold 10 on a chip.
    static Style headerStyle();

    explicit ChatPill(const Style& style, QWidget* parent = nullptr);

    void setLeadingSymbol(const QString& name);
    void setTrailingSymbol(const QString& name);
    void setLabel(const QString& text);
    QString label() const { return m_label; }
    // The widest the label is drawn, in pixels, elided past it; 0: as wide as it is.
    void setLabelWidthLimit(double width);
    // The label as drawn.
    QString shownLabel() const;
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_style.text; }
    const Style& style() const { return m_style; }
    // A label only: no presses, no focus, no hand cursor.
    void makeStatic();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;

    Style m_style;
    QString m_label;
    double m_labelWidthLimit = 0;
    QString m_leading;
    QString m_trailing;
};

}  // namespace vantle
