#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace vantle {

// A short bold white word on a filled capsule ("EXP", "EXPERIMENTAL"), in the
// micro text role of the metrics above it.
class CapsuleBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHorizontalPadding = 6;
    static constexpr double kVerticalPadding = 2;

    CapsuleBadge(const QString& text, const QColor& fill, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    const QColor& fill() const { return m_fill; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    QString m_text;
    QColor m_fill;
};

}  // namespace vantle
