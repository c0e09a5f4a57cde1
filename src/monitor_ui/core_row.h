#pragma once

#include "sampling/core_info.h"

#include <QFont>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace vantle {

class CapsuleBar;
class RollingText;

// One logical core: its cluster label ("E1", "P3"), a load bar and the load.
// The clock is never shown.
class CoreRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSpacing = 8;
    static constexpr double kLabelMinimumWidth = 22;
    static constexpr double kLabelMaximumWidth = 30;
    static constexpr double kPercentMinimumWidth = 28;
    static constexpr double kPercentMaximumWidth = 40;

    struct Frames {
        QRectF label;
        QRectF bar;
        QRectF percent;
    };
    // The label and the percentage keep their texts' widths within their
    // bounds; the bar takes the rest and sits in the middle of the line.
    static Frames framesFor(double width, double height, double labelWidth, double percentWidth);
    static QString labelText(bool isEfficiency, int clusterIndex);
    static QString percentText(double usage);

    CoreRow(const CoreInfo& core, int index, bool isEfficiency, int clusterIndex, QWidget* parent = nullptr);

    const CoreInfo& core() const { return m_core; }
    int index() const { return m_index; }
    bool isEfficiency() const { return m_isEfficiency; }
    int clusterIndex() const { return m_clusterIndex; }
    void setCore(const CoreInfo& core, int index, bool isEfficiency, int clusterIndex);

    Frames frames() const;
    // The same, in `font` (the row's own, looked up once by a caller that needs it too).
    Frames frames(const QFont& font) const;
    // The share of the track the bar is filled to, once settled.
    double barFraction() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    int lineHeight() const;
    void setPercentText(const QString& percent);
    // The frames of the last paint while the size, the font and the texts stay.
    const Frames& paintFrames(const QFont& font);

    CoreInfo m_core;
    int m_index = 0;
    bool m_isEfficiency = false;
    int m_clusterIndex = 0;
    CapsuleBar* m_bar;
    RollingText* m_percent;
    struct PaintFrames {
        QSize size;
        QFont font;
        QString percent;
        Frames frames;
    };
    std::optional<PaintFrames> m_paintFrames;
};

}  // namespace vantle
