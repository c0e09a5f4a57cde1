/*
 * Gives the views their colours and keeps them up to date. Colours are read from the palette or
 * the settings stores at each call, so a repaint is enough to pick up a new theme. Metrics also
 * alter sizes, so follow() adds an event filter that has the layout measure the widget again.
 */
#include "ui_kit/view_theme.h"

#include "platform/appearance.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/ui_metrics.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace vantle {
namespace {

// Sits on a view and sizes it anew when the metrics above it change.
class MetricsFollower : public QObject {
public:
    using QObject::QObject;

protected:
    // The cast holds because follow() installs the filter on widgets only. Returning false lets
    // the widget handle the event as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (ViewTheme::isMetricsChange(event)) {
            auto* widget = static_cast<QWidget*>(watched);
            widget->updateGeometry();
            widget->update();
        }
        return false;
    }
};

}  // namespace

QColor ViewTheme::primaryText(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

QColor ViewTheme::secondaryText(const QWidget* widget) { return widget->palette().color(QPalette::PlaceholderText); }

QColor ViewTheme::stroke() { return ThemePalette::stroke(DisplayPreferencesStore::shared().appearanceMode()); }

QColor ViewTheme::accent() { return UICustomizationStore::shared().accentColor(); }

QColor ViewTheme::withOpacity(QColor color, double opacity) {
    // Scales the alpha the colour already has: 0.5 at opacity 0.5 becomes 0.25.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

void ViewTheme::repaintOnThemeChanges(QWidget* widget) {
    const auto repaint = [widget] { widget->update(); };
    // The widget is the context of each connection, so Qt drops them when it is destroyed and the
    // captured pointer is not used afterwards.
    QObject::connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::appearanceModeChanged, widget,
                     repaint);
    QObject::connect(&platform::Appearance::shared(), &platform::Appearance::effectiveAppearanceChanged, widget,
                     repaint);
    QObject::connect(&UICustomizationStore::shared(), &UICustomizationStore::changed, widget, repaint);
}

bool ViewTheme::isMetricsChange(const QEvent* event) {
    // UIMetrics::of() walks up the parents, so a new parent can mean other metrics without a
    // change event being sent.
    return event->type() == UIMetrics::changeEventType() || event->type() == QEvent::ParentChange;
}

void ViewTheme::follow(QWidget* widget) {
    // The filter is the widget's child and goes with it. Call this once per widget: a second call
    // adds another filter and more connections.
    widget->installEventFilter(new MetricsFollower(widget));
    repaintOnThemeChanges(widget);
}

void ViewTheme::useSlimScrollBars(QAbstractScrollArea* area) {
    // "mid" is the stroke colour of the application palette of either appearance.
    static const QString sheet = QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 7px; margin: 0; }"
        "QScrollBar::handle:vertical { background: palette(mid); border-radius: 3px; min-height: 24px;"
        " margin: 0 1px 0 1px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
    area->verticalScrollBar()->setStyleSheet(sheet);
}

}  // namespace vantle
