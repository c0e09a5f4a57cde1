#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;

namespace vantle::platform {

// A window's frame kept under an autosave name: restored when the autosave is
// attached (a frame saved by an earlier run wins over the window's own), and
// saved in the user defaults whenever the window was moved or resized and
// when it closes. The key is "NSWindow Frame " and the name, as the
// application frameworks of the first platform name it.
class WindowFrameAutosave : public QObject {
    Q_OBJECT
public:
    static QString keyFor(const QString& name);

    // Restores `window`'s saved frame, if any, and follows it from now on.
    WindowFrameAutosave(QWidget* window, const QString& name);

    bool restored() const { return m_restored; }
    // Writes the window's frame now.
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    const QString m_key;
    bool m_restored = false;
    // Moves and resizes come in bursts while the user drags: one write after the last.
    QTimer m_saveSoon;
};

}  // namespace vantle::platform
