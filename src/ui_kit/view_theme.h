#pragma once

#include <QColor>

class QAbstractScrollArea;
class QEvent;
class QWidget;

namespace vantle {

// What the monitor views share of the look: the text colours of the palette,
// the appearance's stroke, the accent, and the changes that make them redraw.
class ViewTheme {
public:
    ViewTheme() = delete;

    static QColor primaryText(const QWidget* widget);
    static QColor secondaryText(const QWidget* widget);
    // The border colour of the current appearance mode.
    static QColor stroke();
    static QColor accent();
    static QColor withOpacity(QColor color, double opacity);

    // Repaints the widget when the appearance, the desktop's colour scheme,
    // the accent or a colour limit changes.
    static void repaintOnThemeChanges(QWidget* widget);
    // New metrics from the reader above, or a new place in the tree.
    static bool isMetricsChange(const QEvent* event);
    // Re-measures and repaints the widget on every metrics change, and
    // repaints it on theme changes.
    static void follow(QWidget* widget);
    // Thin scroll indicators in the appearance's stroke colour, without
    // arrows or a groove.
    static void useSlimScrollBars(QAbstractScrollArea* area);
};

}  // namespace vantle
