/*
 * Answers questions about the X11 desktop and sets window hints by talking to the X server over
 * the connection Qt already holds. The public functions get that connection from x11Connection()
 * and take their X11 path only when it is not null; atom() turns property names into the ids the
 * requests need. Requests that read something wait for their reply, while the property changes are
 * queued and then flushed. The active window's process goes through a cache that listens to Qt's
 * native events, so the server is asked again only after the root window reports a change.
 */
#include "platform/window_system.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vantle::platform {

namespace {

// xcb hands out replies allocated with malloc and leaves them to the caller, so they must go back
// through free, not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Null whenever Qt runs on a platform other than xcb, which is how callers tell that there is no X
// server to ask.
xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer, so each call costs a round trip. The 0 asks the server to create
// an atom it does not know yet, which leaves XCB_ATOM_NONE for a failed request.
xcb_atom_t atom(xcb_connection_t* connection, const QByteArray& name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

bool WindowSystem::hasCompositor() {
    const QString platform = QGuiApplication::platformName();
    // Matches by prefix because Qt has more than one Wayland platform name, such as "wayland" and
    // "wayland-egl".
    if (platform.startsWith(QLatin1String("wayland"))) return true;
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) return false;
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen) {
        // Each screen has its own selection: with two screens the loop asks for _NET_WM_CM_S0 and
        // _NET_WM_CM_S1, and one owner is enough for a yes.
        const xcb_atom_t selection = atom(connection, "_NET_WM_CM_S" + QByteArray::number(screen));
        if (selection == XCB_ATOM_NONE) continue;
        const Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
        if (owner && owner->owner != XCB_WINDOW_NONE) return true;
    }
    return false;
}

void WindowSystem::markAsFloatingPanel(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || window == nullptr) return;
    // winId() creates the native window if the widget has none yet, so the properties can be set
    // before the first show.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t netWmState = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t netWmDesktop = atom(connection, "_NET_WM_DESKTOP");

    // Qt keeps the states it finds on the unmapped window and adds its own
    // (stays-on-top), so ours go in beside whatever is there already.
    std::vector<xcb_atom_t> states;
    // The 0 leaves the property in place after reading. The length counts 32-bit units, so up to
    // 64 atoms are read.
    const Reply<xcb_get_property_reply_t> current(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, netWmState, XCB_ATOM_ATOM, 0, 64), nullptr));
    // A window without the property answers with type none and format 0; the list then starts
    // empty.
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        // The length comes in bytes and an atom takes four: 12 bytes make 3 states.
        states.assign(data, data + xcb_get_property_value_length(current.get()) / 4);
    }
    for (const char* name : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t state = atom(connection, name);
        // A repeated call finds its own states already there and does not add them twice.
        if (state != XCB_ATOM_NONE && std::find(states.begin(), states.end(), state) == states.end()) {
            states.push_back(state);
        }
    }
    // Replaces the whole property, which is why the states read above have to be in the list as
    // well.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    // EWMH reserves this value for a window that appears on all desktops.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmDesktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    // xcb only buffers these requests; without the flush they could still be waiting here when the
    // window is mapped.
    xcb_flush(connection);
}

namespace {

// The active window's process, kept until the window manager names another
// active window (a PropertyNotify of the root window), so asking costs no
// round trip to the X server while the focus stays where it is.
class ActiveWindowCache : public QAbstractNativeEventFilter {
public:
    // Takes the root window of the first screen, asks the server for its property changes and then
    // joins Qt's native event filters. Since Qt keeps a bare pointer to the filter, the object
    // must outlive its installation.
    explicit ActiveWindowCache(xcb_connection_t* connection)
        : m_connection(connection),
          m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
          m_netActiveWindow(atom(connection, "_NET_ACTIVE_WINDOW")),
          m_netWmPid(atom(connection, "_NET_WM_PID")) {
        // Beside whatever Qt already selects on the root window.
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, m_root), nullptr));
        // Setting an event mask replaces the one this client had on the window. Qt shares the
        // connection, so its bits are read first and kept; without them Qt would stop receiving
        // its own root window events.
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        qGuiApp->installNativeEventFilter(this);
    }

    // Reads on the first call and after each reported change, otherwise returns the kept value. An
    // empty result is kept too, so a window that names no process is not asked about again until
    // the next change.
    std::optional<int> processId() {
        if (m_stale) {
            m_stale = false;
            m_processId = read();
        }
        return m_processId;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        // Another event type would mean that the message is not an xcb event, and the cast below
        // would be wrong.
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of the type marks an event sent by another client: 0x9c and 0x1c both come
        // out as 28, PropertyNotify.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->window == m_root && change->atom == m_netActiveWindow) m_stale = true;
        // False lets the event travel on, as Qt needs to see it as well.
        return false;
    }

private:
    // Reads the first 32-bit value of a property. The type, format and length are checked before
    // the cast, since a missing property or one of another type still yields a reply, but without
    // a usable value.
    std::optional<uint32_t> cardinalProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1), nullptr));
        if (!reply || reply->format != 32 || reply->type != type || xcb_get_property_value_length(reply.get()) < 4) {
            return std::nullopt;
        }
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    }

    // Takes two round trips, first for the active window's id and then for the process that window
    // names. The window may close in between; the second request then fails and the result is
    // empty.
    std::optional<int> read() const {
        if (m_netActiveWindow == XCB_ATOM_NONE || m_netWmPid == XCB_ATOM_NONE) return std::nullopt;
        const std::optional<uint32_t> active = cardinalProperty(m_root, m_netActiveWindow, XCB_ATOM_WINDOW);
        if (!active || *active == XCB_WINDOW_NONE) return std::nullopt;
        const std::optional<uint32_t> pid = cardinalProperty(*active, m_netWmPid, XCB_ATOM_CARDINAL);
        // Keeps the value within a positive int: 0x80000000 would turn negative in the cast below.
        if (!pid || *pid < 1 || *pid > 0x7fffffff) return std::nullopt;
        return static_cast<int>(*pid);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_netActiveWindow;
    xcb_atom_t m_netWmPid;
    bool m_stale = true;
    std::optional<int> m_processId;
};

}  // namespace

// The cache is built on the first call that has a connection, because the null check comes before
// the static. Calls made without one leave it unbuilt.
std::optional<int> WindowSystem::activeWindowProcessId() {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) return std::nullopt;
    // One per process: the application keeps its X connection for its life.
    static ActiveWindowCache* cache = new ActiveWindowCache(connection);
    return cache->processId();
}

}  // namespace vantle::platform
