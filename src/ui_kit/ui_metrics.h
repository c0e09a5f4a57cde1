#pragma once

#include "ui_kit/content_layout.h"
#include "ui_kit/font_role.h"

#include <QEvent>
#include <QFont>

class QWidget;

namespace vantle {

// Text and spacing sizes for the views, in points. A MetricsReader builds
// them for its content; any widget finds the nearest one above it with of().
struct UIMetrics {
    double base = 14;  // body text
    bool compact = false;
    double hPad = 16;
    double statCellMin = 88;
    double graphHeight = 36;
    double bubbleSpacer = 40;

    bool operator==(const UIMetrics&) const = default;

    // Compact in the popover and below 420 points wide (a width that is not a
    // number is regular); base = scale × 12 compact, × 14 regular.
    static UIMetrics make(ContentLayout layout, double width, double scale = 1);
    // What a widget outside every MetricsReader sees.
    static UIMetrics environmentDefault() { return {}; }
    // The metrics of the nearest source above (or at) the widget.
    static UIMetrics of(const QWidget* widget);

    // base × the role's multiple, in points.
    double size(FontRole role) const { return base * multiple(role); }
    // The default UI font (its rounded design where one is installed), scaled
    // by size(role) / 14, at the weight given.
    QFont font(FontRole role, QFont::Weight weight = QFont::Normal) const;
    static QString uiFontFamily();
    // How many times as large as the layouts were drawn for (a 12-pixel
    // desktop font: 9 points at 96 dots per inch) the text is under the
    // font-size preset's `scale`; never below 1. Windows grow by it.
    static double textGrowth(double scale);
    // The text's growth under these metrics' preset.
    double textGrowth() const;

    // Sent to every widget under a MetricsReader when its metrics change.
    static QEvent::Type changeEventType();
};

// A widget that hands its metrics down to the widgets inside it (the
// MetricsReader): what UIMetrics::of() looks for.
class UIMetricsSource {
public:
    virtual const UIMetrics& metrics() const = 0;

    UIMetricsSource(const UIMetricsSource&) = delete;
    UIMetricsSource& operator=(const UIMetricsSource&) = delete;

protected:
    // `host` is the widget the source is: of() finds it among a widget's
    // ancestors. Main thread only.
    explicit UIMetricsSource(const QWidget* host);
    ~UIMetricsSource();

private:
    const QWidget* m_host;
};

}  // namespace vantle
