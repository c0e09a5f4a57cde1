#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>

namespace vantle {

// The desktop widget: a small frameless panel over every window on every
// desktop that takes no focus. Shown and hidden from the Lab tab; while shown
// a one-second timer has the status item re-rendered. The panel is made on
// the first show and kept, so the next show puts it back where it was.
// Closing it (the window manager's close) hides it, timer and all. Main thread.
class LabDesktopWidgetController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRefreshInterval{1000};

    static LabDesktopWidgetController& shared();
    LabDesktopWidgetController();
    ~LabDesktopWidgetController() override;

    bool isVisible() const;
    bool isTimerRunning() const { return m_timer != nullptr; }
    void show();
    void hide();
    void toggle();
    QWidget* panel() const { return m_panel.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<QWidget> m_panel;
    QTimer* m_timer = nullptr;
};

}  // namespace vantle
