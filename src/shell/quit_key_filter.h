#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;

namespace vantle {

// Ctrl+Q anywhere in the program quits (the Linux counterpart of Command-Q):
// exactly Control among Shift, Control, Alt and Meta, and the Q key by its
// position (X11 key code 24) or by its character, whatever the layout.
class QuitKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit QuitKeyFilter(std::function<void()> quit, QObject* parent = nullptr);
    static bool isQuitRequest(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_quit;
};

}  // namespace vantle
