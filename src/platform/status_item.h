#pragma once

#include "platform/status_icon.h"
#include "platform/status_notifier_host_watch.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class QSystemTrayIcon;

namespace vantle::platform {

class StatusNotifierItem;
class StatusStrip;

// The program's one item in the desktop's status area: an icon followed by a
// short status text, a tooltip, and left and right clicks. The way it is shown
// follows what the desktop offers, from the first answer on and whenever the
// StatusNotifierWatcher comes, goes or changes hands (StatusNotifierHostWatch):
//  - StatusNotifier: a StatusNotifierItem on the session bus, when a watcher
//    with a host is there (the text is the Ayatana label and the tooltip);
//  - SystemTray: an XEmbed tray icon, when only such a tray exists (the text
//    goes to the tooltip only: a tray squeezes a wide image into a square);
//  - Strip: otherwise our own small window at the top right of the screen.
// Each new way shows the face and takes the clicks the old one did. Nothing
// is shown until the desktop answers, within ServiceCall::kTimeoutMs; no
// answer by then means the strip. Main thread only.
class StatusItem : public QObject {
    Q_OBJECT
public:
    enum class Backend { Pending, StatusNotifier, SystemTray, Strip };
    Q_ENUM(Backend)

    explicit StatusItem(QObject* parent = nullptr);
    ~StatusItem() override;

    Backend backend() const { return m_backend; }

    void setIcon(const QIcon& icon);
    const QIcon& icon() const { return m_icon; }
    // The status text; the tooltip shows it too while no tooltip of its own is set.
    void setTitle(const QString& title);
    const QString& title() const { return m_title; }
    void setToolTip(const QString& toolTip);
    const QString& toolTip() const { return m_toolTip; }

    // The item's rectangle in global screen coordinates, or an empty rectangle
    // where the desktop does not tell (then the click point is all there is).
    QRect buttonRect() const;

    // The likely appearance of the panel the item sits in: the strip's own
    // background, else the desktop's colour scheme (a host's panel or a tray
    // is not ours to look at).
    Appearance::Name panelAppearance() const;

Q_SIGNALS:
    void leftClicked(QPoint globalPos);
    void rightClicked(QPoint globalPos);
    // The item is shown another way: its panel, and so its icon, may differ.
    void backendChanged(StatusItem::Backend backend);

private:
    void follow(StatusNotifierHostWatch::Host host, const QString& watcher);
    void switchTo(Backend backend);
    void showNotifierItem();
    void showTrayIcon();
    void showStrip();
    QString shownToolTip() const;
    void applyToolTip();

    Backend m_backend = Backend::Pending;
    QIcon m_icon;
    QString m_title;
    QString m_toolTip;
    StatusNotifierHostWatch m_hostWatch;
    // The watcher the item was last registered with (its unique name).
    QString m_registeredWith;
    std::unique_ptr<StatusNotifierItem> m_notifierItem;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    std::unique_ptr<StatusStrip> m_strip;
};

}  // namespace vantle::platform
