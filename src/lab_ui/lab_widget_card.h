#pragma once

#include <QWidget>

namespace vantle {

class LabCardHost;
class LabDesktopWidgetController;
class MinimalButton;

// Shows or hides the desktop widget. The button names what a click does;
// the toast tells the panel's state after it.
class LabWidgetCard : public QWidget {
    Q_OBJECT
public:
    LabWidgetCard(LabCardHost& host, LabDesktopWidgetController& widget, QWidget* parent = nullptr);

    void toggleDesktopWidget();
    QString buttonTitle() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    LabCardHost& m_host;
    LabDesktopWidgetController& m_widget;
    MinimalButton* m_button;
};

}  // namespace vantle
