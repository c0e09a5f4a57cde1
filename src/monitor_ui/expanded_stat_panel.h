#pragma once

#include "ui_kit/pressable_view.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace vantle {

// A taller tile: a title, the reading with its unit on one baseline, and a
// subtitle when there is one. The whole tile takes presses; no press effect.
class ExpandedStatPanel : public PressableView {
    Q_OBJECT
public:
    static constexpr double kSpacing = 5;
    static constexpr double kUnitSpacing = 3;
    static constexpr double kTitleTracking = 0.6;
    static constexpr double kValueMinimumScale = 0.75;
    static constexpr double kSubtitleMinimumScale = 0.85;

    // An invalid colour draws the value in the secondary text colour.
    struct Content {
        QString title;
        QString value;
        QString unit;
        std::optional<QString> subtitle;
        QColor color;

        bool operator==(const Content&) const = default;
        bool showsUnit() const { return !unit.isEmpty(); }
        bool showsSubtitle() const { return subtitle && !subtitle->isEmpty(); }
    };
    struct Frames {
        QRectF title;
        QRectF value;  // the value and unit line
        std::optional<QRectF> subtitle;
    };
    static double minimumHeight(bool compact);
    static double verticalPadding(bool compact);
    // The lines, 5 points apart, centred in the tile inside its padding.
    static Frames framesFor(const QSizeF& size, bool compact, double titleHeight, double valueHeight,
                            std::optional<double> subtitleHeight);

    explicit ExpandedStatPanel(const Content& content, std::function<void()> action = {}, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    void setContent(const Content& content);

    Frames frames() const;
    QFont titleFont() const;
    QFont valueFont() const;
    QFont unitFont() const;
    QFont subtitleFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double valueLineHeight() const;

    Content m_content;
};

}  // namespace vantle
