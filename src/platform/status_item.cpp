#include "platform/status_item.h"

#include "platform/status_notifier_item.h"
#include "platform/status_strip.h"

#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace vantle::platform {

StatusItem::Backend StatusItem::availableBackend() {
    if (StatusNotifierItem::isHostAvailable(QDBusConnection::sessionBus())) return Backend::StatusNotifier;
    if (QSystemTrayIcon::isSystemTrayAvailable()) return Backend::SystemTray;
    return Backend::Strip;
}

StatusItem::StatusItem(QObject* parent) : QObject(parent), m_backend(availableBackend()) {
    switch (m_backend) {
    case Backend::StatusNotifier:
        m_notifierItem = new StatusNotifierItem(QDBusConnection::sessionBus(), this);
        connect(m_notifierItem, &StatusNotifierItem::activated, this, &StatusItem::leftClicked);
        connect(m_notifierItem, &StatusNotifierItem::contextMenuRequested, this, &StatusItem::rightClicked);
        break;
    case Backend::SystemTray:
        m_trayIcon = new QSystemTrayIcon(this);
        // The tray tells the kind of click only; the pointer is where it happened.
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                Q_EMIT leftClicked(QCursor::pos());
            } else if (reason == QSystemTrayIcon::Context) {
                Q_EMIT rightClicked(QCursor::pos());
            }
        });
        break;
    case Backend::Strip:
        m_strip = std::make_unique<StatusStrip>();
        connect(m_strip.get(), &StatusStrip::leftClicked, this, &StatusItem::leftClicked);
        connect(m_strip.get(), &StatusStrip::rightClicked, this, &StatusItem::rightClicked);
        break;
    }
    setIcon(statusIcon(panelAppearance()));
    if (m_trayIcon) m_trayIcon->show();
    if (m_strip) m_strip->show();
}

StatusItem::~StatusItem() = default;

void StatusItem::setIcon(const QIcon& icon) {
    m_icon = icon;
    if (m_notifierItem) m_notifierItem->setIcon(icon);
    if (m_trayIcon) m_trayIcon->setIcon(icon);
    if (m_strip) m_strip->setIcon(icon);
}

void StatusItem::setTitle(const QString& title) {
    m_title = title;
    if (m_notifierItem) m_notifierItem->setLabel(title);
    if (m_strip) m_strip->setTitle(title);
    applyToolTip();
}

void StatusItem::setToolTip(const QString& toolTip) {
    m_toolTip = toolTip;
    applyToolTip();
}

QString StatusItem::shownToolTip() const { return m_toolTip.isEmpty() ? m_title : m_toolTip; }

void StatusItem::applyToolTip() {
    const QString text = shownToolTip();
    if (m_notifierItem) m_notifierItem->setToolTip(text);
    if (m_trayIcon && m_trayIcon->toolTip() != text) m_trayIcon->setToolTip(text);
    if (m_strip && m_strip->toolTip() != text) m_strip->setToolTip(text);
}

QRect StatusItem::buttonRect() const {
    if (m_trayIcon) return m_trayIcon->geometry();
    if (m_strip && m_strip->isVisible()) return m_strip->frameGeometry();
    return {};
}

Appearance::Name StatusItem::panelAppearance() const {
    return m_strip ? appearanceOf(m_strip->palette()) : Appearance::shared().systemAppearance();
}

}  // namespace vantle::platform
