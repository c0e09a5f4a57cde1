#pragma once

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QString>

#include <functional>

namespace vantle::platform {

// One icon image on the wire: width, height, ARGB32 pixels in network byte order.
struct StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb32;
    friend bool operator==(const StatusNotifierPixmap&, const StatusNotifierPixmap&) = default;
};
using StatusNotifierPixmaps = QList<StatusNotifierPixmap>;

// (icon name, icon images, title, description).
struct StatusNotifierToolTip {
    QString iconName;
    StatusNotifierPixmaps iconPixmaps;
    QString title;
    QString description;
};

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip);
// Makes the two wire types known to Qt D-Bus (safe to call more than once).
void registerStatusNotifierTypes();

// What the host reads of an item: kept by the item, read by its adaptor.
struct StatusNotifierFace {
    StatusNotifierPixmaps iconPixmaps;
    QString label;
    QString toolTip;
};

// Every size the icon has images for (or a set of common panel sizes when it
// has none), as wire images.
StatusNotifierPixmaps toStatusNotifierPixmaps(const QIcon& icon);

// The org.kde.StatusNotifierItem interface of an item (the StatusNotifierItem),
// with the Ayatana label extension (the text beside the icon): it exports the
// face the item keeps and hands the host's clicks to the item.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(vantle::platform::StatusNotifierPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(vantle::platform::StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ xAyatanaLabel)
    Q_PROPERTY(QString XAyatanaLabelGuide READ xAyatanaLabelGuide)
public:
    // A click of the host's, at the screen point it gave (the pointer when it gave none).
    using Click = std::function<void(QPoint globalPos)>;
    // A child of `item`, which owns `face` and keeps it current. The host's
    // Activate goes to `activated`, its ContextMenu and SecondaryActivate to
    // `contextMenu`.
    StatusNotifierItemAdaptor(QObject* item, const StatusNotifierFace& face, Click activated, Click contextMenu);

    QString category() const;
    QString id() const;
    QString title() const;
    QString status() const;
    int windowId() const;
    QString iconName() const;
    StatusNotifierPixmaps iconPixmap() const;
    StatusNotifierToolTip toolTip() const;
    bool itemIsMenu() const;
    QDBusObjectPath menu() const;
    QString xAyatanaLabel() const;
    QString xAyatanaLabelGuide() const;

public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);

Q_SIGNALS:
    // Declared for the interface's introspection; the item sends them itself.
    void NewIcon();
    void NewToolTip();
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    const StatusNotifierFace& m_face;
    Click m_activated;
    Click m_contextMenu;
};

}  // namespace vantle::platform

Q_DECLARE_METATYPE(vantle::platform::StatusNotifierPixmap)
Q_DECLARE_METATYPE(vantle::platform::StatusNotifierToolTip)
