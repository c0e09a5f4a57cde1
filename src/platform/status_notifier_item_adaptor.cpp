/*
 * Presents an item's face to the desktop host as D-Bus properties and turns the host's click calls
 * into callbacks. Property reads go straight to the face the item owns, so they return its current
 * content and the adaptor needs no update calls. The icon conversion produces the images for that
 * face, and the streaming operators define how images and tooltip are laid out on the wire.
 */
#include "platform/status_notifier_item_adaptor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

#include <utility>

namespace vantle::platform {
namespace {

// Exactly (0, 0) counts as no position given; (0, 5) is used as it stands.
QPoint pointOrCursor(int x, int y) { return x == 0 && y == 0 ? QCursor::pos() : QPoint(x, y); }

}  // namespace

// The order of the fields fixes the D-Bus signature (iiay), so the reading operator must use the
// same order.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb32;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb32;
    argument.endStructure();
    return argument;
}

// Gives the signature (sa(iiay)ss); the image list is marshalled through the pixmap operator
// above.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip) {
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.iconPixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.iconPixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

void registerStatusNotifierTypes() {
    qDBusRegisterMetaType<StatusNotifierPixmap>();
    qDBusRegisterMetaType<StatusNotifierPixmaps>();
    qDBusRegisterMetaType<StatusNotifierToolTip>();
}

StatusNotifierPixmaps toStatusNotifierPixmaps(const QIcon& icon) {
    QList<QSize> sizes = icon.availableSizes();
    // A null icon also gets here, but its pixmaps are null and skipped below, so the result is an
    // empty list.
    if (sizes.isEmpty()) sizes = {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}};
    StatusNotifierPixmaps pixmaps;
    for (const QSize& size : sizes) {
        // The ratio of 1.0 asks for real pixels, unscaled for high-density screens. The icon may
        // return a smaller image than requested, so the dimensions below come from the image and
        // not from `size`.
        const QImage image = icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) continue;
        StatusNotifierPixmap pixmap{image.width(), image.height(), {}};
        // Four bytes per pixel, so 22 by 22 takes 1936; the cast makes the product wider than int
        // on 64-bit systems.
        pixmap.argb32.resize(qsizetype(image.width()) * image.height() * 4);
        auto* out = reinterpret_cast<uchar*>(pixmap.argb32.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            // Opaque red, 0xFFFF0000, is written as FF FF 00 00 whatever the byte order of the
            // machine.
            for (int x = 0; x < image.width(); ++x, out += 4) qToBigEndian(line[x], out);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

// `face` must stay valid for as long as the host can call in, and both callbacks must be set,
// since the slots call them unchecked.
StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(QObject* item, const StatusNotifierFace& face, Click activated,
                                                     Click contextMenu)
    : QDBusAbstractAdaptor(item),
      m_face(face),
      m_activated(std::move(activated)),
      m_contextMenu(std::move(contextMenu)) {}

QString StatusNotifierItemAdaptor::category() const { return QStringLiteral("ApplicationStatus"); }
QString StatusNotifierItemAdaptor::id() const { return QCoreApplication::applicationName(); }
QString StatusNotifierItemAdaptor::title() const { return QGuiApplication::applicationDisplayName(); }
QString StatusNotifierItemAdaptor::status() const { return QStringLiteral("Active"); }
int StatusNotifierItemAdaptor::windowId() const { return 0; }
QString StatusNotifierItemAdaptor::iconName() const { return {}; }
StatusNotifierPixmaps StatusNotifierItemAdaptor::iconPixmap() const { return m_face.iconPixmaps; }

StatusNotifierToolTip StatusNotifierItemAdaptor::toolTip() const {
    // The text goes out as the title; icon and description stay empty.
    return StatusNotifierToolTip{{}, {}, m_face.toolTip, {}};
}

// The owner shows its own menu on ContextMenu; there is no exported menu.
bool StatusNotifierItemAdaptor::itemIsMenu() const { return false; }
// A D-Bus object path cannot be empty, so a placeholder stands for the absent menu.
QDBusObjectPath StatusNotifierItemAdaptor::menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

QString StatusNotifierItemAdaptor::xAyatanaLabel() const { return m_face.label; }
// No guide: the host sizes the label to its text (a variable-length item).
QString StatusNotifierItemAdaptor::xAyatanaLabelGuide() const { return {}; }

void StatusNotifierItemAdaptor::Activate(int x, int y) { m_activated(pointOrCursor(x, y)); }

// Ends in the same callback as ContextMenu, so the item cannot tell the two apart.
void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y) { m_contextMenu(pointOrCursor(x, y)); }

void StatusNotifierItemAdaptor::ContextMenu(int x, int y) { m_contextMenu(pointOrCursor(x, y)); }

}  // namespace vantle::platform
