#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QPixmap>
#include <QWidget>

namespace vantle {

// A widget on the backdrop that casts a shadow: the backdrop draws it, since
// a shadow falls outside what casts it.
class DeckShadowCaster {
public:
    // Where the shadow of the caster at `at` (in the backdrop's coordinates) lands.
    virtual QRect shadowRect(const QRect& at) const = 0;
    // Its picture, at `scale` device pixels a point.
    virtual const QPixmap& shadow(double scale) const = 0;

protected:
    ~DeckShadowCaster() = default;
};

// What lies behind the glass deck: its dark diagonal gradient, fixed to the
// area its parent shows (a scroll area's viewport: the cards scroll over it),
// and the same gradient blurred for the frosted cards. Both pictures are made
// once per size and kept; a paint only copies from them. The shadows of the
// casters on it (the cards) are drawn here too.
class DeckBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBlurRadius = 24;

    // Top-leading to bottom-trailing over `size`.
    static QLinearGradient gradient(const QSizeF& size);

    explicit DeckBackdrop(QWidget* parent = nullptr);

    // The nearest backdrop above `widget`, or none.
    static DeckBackdrop* above(const QWidget* widget);
    // The fixed area in this widget's coordinates: its parent's, or its own.
    QRect frame() const;
    // The blurred gradient of the fixed area, at `scale` device pixels a point.
    const QImage& frosted(double scale);
    // How many times the blurred picture was made (benchmarks and tests).
    int frostedBuilds() const { return m_frostedBuilds; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& plain(double scale);

    QPixmap m_plain;
    QImage m_frosted;
    int m_frostedBuilds = 0;
};

}  // namespace vantle
