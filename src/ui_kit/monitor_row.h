#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

namespace vantle {

class RollingText;

// A label and a reading on one 22-point line; a new reading rolls in.
class MonitorRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 22;
    static constexpr double kSpacing = 8;
    static constexpr double kMinimumGap = 4;
    static constexpr double kLabelMinimumWidth = 72;
    static constexpr double kValueMinimumScale = 0.85;

    // Where the label and the value go in a row of `width`, given the widths
    // their texts want: the value gets what it wants up to what the label's
    // 72 points leave, the label the rest (at least 72).
    struct Frames {
        QRectF label;
        QRectF value;
    };
    static Frames framesFor(double width, double labelWidth, double valueWidth);

    // An invalid colour draws the value in the primary text colour.
    MonitorRow(const QString& label, const QString& value, const QColor& valueColor = QColor(),
               QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    const QString& value() const;
    const QColor& valueColor() const { return m_valueColor; }
    void setLabel(const QString& label);
    void setValue(const QString& value);
    void setValueColor(const QColor& color);

    Frames frames() const;
    // The same, in fonts a caller looked up once because it needs them too.
    Frames frames(const QFont& labelFont, const QFont& valueFont) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    QFont valueFont() const;
    // The frames of the last paint while the size, the fonts and the texts stay.
    const Frames& paintFrames(const QFont& labelFont, const QFont& valueFont);

    QString m_label;
    RollingText* m_value;
    QColor m_valueColor;
    struct PaintFrames {
        int width;
        QFont labelFont;
        QFont valueFont;
        QString label;
        QString value;
        Frames frames;
    };
    std::optional<PaintFrames> m_paintFrames;
};

}  // namespace vantle
