/*
 * Offers one button that shows or hides the desktop widget through its controller and confirms the
 * result with a toast. The card keeps no visibility flag of its own: the button title and the
 * toast both ask the controller at the moment they are needed.
 */
#include "lab_ui/lab_widget_card.h"

#include "lab_ui/lab_card_host.h"
#include "lab_ui/lab_card_rows.h"
#include "lab_ui/lab_desktop_widget_controller.h"
#include "settings/display_preferences_store.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include <QVBoxLayout>

namespace vantle {

LabWidgetCard::LabWidgetCard(LabCardHost& host, LabDesktopWidgetController& widget, QWidget* parent)
    : QWidget(parent), m_host(host), m_widget(widget) {
    QVBoxLayout* column = LabCardRows::column(this);
    column->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.widget"))));
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.widget.hint"))));
    m_button = new MinimalButton(buttonTitle(), [this] { toggleDesktopWidget(); });
    column->addWidget(m_button, 0, Qt::AlignLeft);
}

QString LabWidgetCard::buttonTitle() const {
    return DisplayPreferencesStore::localized(m_widget.isVisible() ? QStringLiteral("lab.widget.hide")
                                                                   : QStringLiteral("lab.widget.show"));
}

void LabWidgetCard::toggleDesktopWidget() {
    m_widget.toggle();
    // Comes after toggle(), so title and toast describe the new state. If the widget is now
    // visible, the button takes the hide text and the toast says "Widget shown".
    refresh();
    m_host.showToast(m_widget.isVisible() ? QStringLiteral("Widget shown") : QStringLiteral("Widget hidden"));
}

// The controller announces nothing; a panel closed on its own shows here the
// next time the card comes on screen.
void LabWidgetCard::showEvent(QShowEvent* event) {
    refresh();
    QWidget::showEvent(event);
}

void LabWidgetCard::refresh() {
    const QString title = buttonTitle();
    // A title that has not changed is not set again, so showing the card repeatedly leaves the
    // button untouched.
    if (m_button->text() != title) m_button->setText(title);
}

}  // namespace vantle
