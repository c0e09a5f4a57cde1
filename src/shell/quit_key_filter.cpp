#include "shell/quit_key_filter.h"

#include <QKeyEvent>

namespace vantle {

namespace {
// The Q key's X11 key code on a standard keyboard, whatever character it makes.
constexpr quint32 kQKeyCode = 24;
}  // namespace

QuitKeyFilter::QuitKeyFilter(std::function<void()> quit, QObject* parent) : QObject(parent), m_quit(std::move(quit)) {}

bool QuitKeyFilter::isQuitRequest(const QKeyEvent& event) {
    const Qt::KeyboardModifiers looked = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if ((event.modifiers() & looked) != Qt::ControlModifier) return false;
    if (event.nativeScanCode() == kQKeyCode) return true;
    return event.key() == Qt::Key_Q || event.text().toLower() == QLatin1String("q");
}

bool QuitKeyFilter::eventFilter(QObject*, QEvent* event) {
    // A shortcut override comes first; taking it keeps a focused text field from eating the key.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    if (!isQuitRequest(*static_cast<QKeyEvent*>(event))) return false;
    if (event->type() == QEvent::KeyPress) m_quit();
    event->accept();
    return true;
}

}  // namespace vantle
