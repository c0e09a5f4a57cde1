#pragma once

#include "platform/status_icon.h"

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
// is chosen once, when it is created, from what the desktop offers:
//  - StatusNotifier: a StatusNotifierItem on the session bus, when a watcher
//    with a host is there (the text is the Ayatana label and the tooltip);
//  - SystemTray: an XEmbed tray icon, when only such a tray exists (the text
//    goes to the tooltip only: a tray squeezes a wide image into a square);
//  - Strip: otherwise our own small window at the top right of the screen.
// It is shown from creation until it is destroyed. Main thread only.
class StatusItem : public QObject {
    Q_OBJECT
public:
    enum class Backend { StatusNotifier, SystemTray, Strip };
    Q_ENUM(Backend)

    // What the desktop offers now, in order of preference.
    static Backend availableBackend();

    // Shows the item with the program's icon for the current appearance.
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

private:
    QString shownToolTip() const;
    void applyToolTip();

    Backend m_backend;
    QIcon m_icon;
    QString m_title;
    QString m_toolTip;
    StatusNotifierItem* m_notifierItem = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    std::unique_ptr<StatusStrip> m_strip;
};

}  // namespace vantle::platform
