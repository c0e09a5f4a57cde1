#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QVariantMap>

class QWidget;

namespace vantle {

class ContentView;

// The program's one ordinary, resizable main window with the full tab list,
// created on demand and released when it closes. While it is open the
// program has a taskbar entry, as a regular application does. Main thread.
class MainWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kContentSize{520, 700};
    static constexpr QSize kMinimumSize{360, 480};
    static inline const QString kTitle = QStringLiteral("Vantle");

    static MainWindowController& shared();

    // The first frame of a window of `wanted` size on a screen whose free
    // area is `available`: no larger than that area, centred in it.
    static QRect frameFor(QSize wanted, const QRect& available);

    // Creates what is missing, shows and activates the window, and hands a
    // non-empty user info ("kelvas.openMainWindow"'s) on to the content by
    // re-posting the notification with this controller as its sender.
    void show(const QVariantMap& userInfo = {});
    // What closing the window does: it is released with its content.
    void close();

    bool isOpen() const { return m_window != nullptr; }
    QWidget* window() const { return m_window; }
    ContentView* content() const { return m_hosting; }

Q_SIGNALS:
    // The window opened or closed: the taskbar entry comes and goes with it,
    // and the shell counts the window as visible UI while it is open.
    void openChanged(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindowController() = default;
    void windowWillClose();

    QPointer<QWidget> m_window;
    QPointer<ContentView> m_hosting;
};

}  // namespace vantle
