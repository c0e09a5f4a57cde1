/*
 * Gives widgets the panel's colour through the palette: paintColumn sets it on a column and keeps
 * it current, and fillTree makes the widgets below paint the Window colour they inherit. Widgets
 * marked by keepOwnBackground end the walk down their branch.
 */
#include "monitor_ui/panel_background.h"

#include "platform/appearance.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"

#include <QPalette>
#include <QWidget>

namespace vantle {
namespace {

constexpr const char* kOwnBackground = "vantleOwnBackground";

void applyPanelColour(QWidget* column) {
    QPalette palette = column->palette();
    palette.setColor(QPalette::Window, ThemePalette::background(DisplayPreferencesStore::shared().appearanceMode()));
    column->setPalette(palette);
    column->setAutoFillBackground(true);
}

}  // namespace

void PanelBackground::paintColumn(QWidget* column) {
    applyPanelColour(column);
    // With column as the context object, both connections end when it is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::appearanceModeChanged, column,
                     [column] { applyPanelColour(column); });
    QObject::connect(&platform::Appearance::shared(), &platform::Appearance::effectiveAppearanceChanged, column,
                     [column] { applyPanelColour(column); });
}

void PanelBackground::fill(QWidget* widget) {
    // Buttons fill with the button colour unless told otherwise.
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

void PanelBackground::keepOwnBackground(QWidget* widget) { widget->setProperty(kOwnBackground, true); }

void PanelBackground::fillTree(QWidget* root) {
    fill(root);
    // Checked after fill, so a marked widget is itself filled and only what it holds is skipped.
    if (root->property(kOwnBackground).toBool()) return;
    for (QWidget* child : root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) fillTree(child);
}

}  // namespace vantle
