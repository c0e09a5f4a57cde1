#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace vantle {

// A tap on a widget that is no button (a label, a row): a left press
// released inside it runs the action, after the release has been handled.
// Quick taps count one each, the second of a double click included.
class TapGesture : public QObject {
    Q_OBJECT
public:
    // Lives as long as `target`.
    static TapGesture* attach(QWidget* target, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TapGesture(QWidget* target, std::function<void()> action);

    QWidget* m_target;
    std::function<void()> m_action;
    bool m_pressed = false;
};

}  // namespace vantle
