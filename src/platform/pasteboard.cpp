/*
 * Replaces the clipboard's text and reads it back, so the result reflects what the clipboard
 * returns, not merely that it was set.
 */
#include "platform/pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vantle::platform {

bool Pasteboard::setString(const QString& text) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    return clipboard->text() == text;
}

}  // namespace vantle::platform
