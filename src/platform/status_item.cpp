#include "platform/status_item.h"

#include "platform/status_notifier_item.h"
#include "platform/status_strip.h"

#include <QCursor>
#include <QSystemTrayIcon>

namespace vantle::platform {

using Host = StatusNotifierHostWatch::Host;

StatusItem::StatusItem(QObject* parent) : QObject(parent) {
    m_icon = statusIcon(panelAppearance());
    connect(&m_hostWatch, &StatusNotifierHostWatch::answered, this, &StatusItem::follow);
}

StatusItem::~StatusItem() = default;

void StatusItem::follow(Host host, const QString& watcher) {
    if (host == Host::drawsItems && m_hostWatch.connection()) {
        if (m_backend != Backend::StatusNotifier) {
            switchTo(Backend::StatusNotifier);
        } else if (watcher != m_registeredWith) {
            // Another watcher (a restart) knows nothing of the item.
            m_notifierItem->registerWithWatcher();
        }
        m_registeredWith = watcher;
        return;
    }
    m_registeredWith.clear();
    // Qt asks the session bus itself, on this thread and without a limit, whether
    // its own tray could be a StatusNotifier item: only where that bus has just
    // answered, or is not there at all, can the question not hold the program.
    const bool tray = host == Host::none && QSystemTrayIcon::isSystemTrayAvailable();
    const Backend backend = tray ? Backend::SystemTray : Backend::Strip;
    if (backend != m_backend) switchTo(backend);
}

void StatusItem::switchTo(Backend backend) {
    m_notifierItem.reset();
    m_trayIcon.reset();
    m_strip.reset();
    m_backend = backend;
    switch (backend) {
    case Backend::StatusNotifier: showNotifierItem(); break;
    case Backend::SystemTray: showTrayIcon(); break;
    case Backend::Strip: showStrip(); break;
    case Backend::Pending: break;
    }
    Q_EMIT backendChanged(backend);
}

void StatusItem::showNotifierItem() {
    m_notifierItem = std::make_unique<StatusNotifierItem>(*m_hostWatch.connection());
    connect(m_notifierItem.get(), &StatusNotifierItem::activated, this, &StatusItem::leftClicked);
    connect(m_notifierItem.get(), &StatusNotifierItem::contextMenuRequested, this, &StatusItem::rightClicked);
    // A watcher that went away between its answer and the item's call: the next answer registers again.
    connect(m_notifierItem.get(), &StatusNotifierItem::notTaken, this, [this] {
        m_registeredWith.clear();
        m_hostWatch.askAgain();
    });
    m_notifierItem->setIcon(m_icon);
    m_notifierItem->setLabel(m_title);
    applyToolTip();
}

void StatusItem::showTrayIcon() {
    m_trayIcon = std::make_unique<QSystemTrayIcon>(this);
    // The tray tells the kind of click only; the pointer is where it happened.
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            Q_EMIT leftClicked(QCursor::pos());
        } else if (reason == QSystemTrayIcon::Context) {
            Q_EMIT rightClicked(QCursor::pos());
        }
    });
    m_trayIcon->setIcon(m_icon);
    applyToolTip();
    m_trayIcon->show();
}

void StatusItem::showStrip() {
    m_strip = std::make_unique<StatusStrip>();
    connect(m_strip.get(), &StatusStrip::leftClicked, this, &StatusItem::leftClicked);
    connect(m_strip.get(), &StatusStrip::rightClicked, this, &StatusItem::rightClicked);
    m_strip->setIcon(m_icon);
    m_strip->setTitle(m_title);
    applyToolTip();
    m_strip->show();
}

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
