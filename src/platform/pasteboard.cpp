#include "platform/pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vantle::platform {

void Pasteboard::setString(const QString& text) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

}  // namespace vantle::platform
