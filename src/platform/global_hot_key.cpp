/*
 * Grabs one key combination on the X11 root window and turns its presses into a signal. The
 * constructor maps the keysym to a keycode, grabs it once per lock-key state and installs the
 * event filter only when every grab succeeded. From then until release(), m_keycode holds a value,
 * which makes it the active flag that the filter and the release go by.
 */
#include "platform/global_hot_key.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vantle::platform {

namespace {

// Caps Lock and Num Lock (Mod2) change the state bits of a key press; the grab
// must cover every combination of them or it misses presses while one is on.
constexpr std::uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Gives X11's own bits, so m_modifiers can be compared directly with the state of a key press.
std::uint16_t xcbModifiers(std::uint16_t modifiers) {
    std::uint16_t mask = 0;
    if (modifiers & GlobalHotKey::Shift) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & GlobalHotKey::Control) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & GlobalHotKey::Alt) mask |= XCB_MOD_MASK_1;
    return mask;
}

// Null without an application object or when Qt runs on a platform other than X11. The connection
// belongs to Qt and must not be closed here.
xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::optional<std::uint8_t> keycodeFor(xcb_connection_t* connection, std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const std::uint8_t first = setup->min_keycode;
    const std::uint8_t count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
    const auto cookie = xcb_get_keyboard_mapping(connection, first, count);
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_mapping_reply(connection, cookie, nullptr), &std::free);
    if (!reply) return std::nullopt;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perKeycode = reply->keysyms_per_keycode;
    // The table is flat, with perKeycode symbols for each key: at 7 per key, the key first + 2
    // starts at index 14.
    for (int i = 0; i < count; ++i) {
        // The first column is the unshifted symbol of the key.
        if (keysyms[i * perKeycode] == keysym) return static_cast<std::uint8_t>(first + i);
    }
    return std::nullopt;
}

}  // namespace

GlobalHotKey::GlobalHotKey(std::uint32_t keysym, std::uint16_t modifiers, QObject* parent)
    : QObject(parent), m_modifiers(xcbModifiers(modifiers)) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    const auto keycode = keycodeFor(connection, keysym);
    if (!keycode) return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (std::uint16_t lock : kLockVariants) {
        // The checked form delivers a refusal to the check below instead of to Qt's event loop;
        // each check waits for the server.
        const auto cookie = xcb_grab_key_checked(connection, 1, m_root, m_modifiers | lock, *keycode,
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            // BadAccess: another program holds the combination. Leave nothing half-grabbed.
            std::free(error);
            // Ungrabbing a variant this client never grabbed has no effect, so all of them can be
            // undone alike.
            for (std::uint16_t undo : kLockVariants) xcb_ungrab_key(connection, *keycode, m_root, m_modifiers | undo);
            xcb_flush(connection);
            return;
        }
    }
    xcb_flush(connection);
    m_keycode = keycode;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

GlobalHotKey::~GlobalHotKey() { release(); }

void GlobalHotKey::release() {
    if (!m_keycode) return;
    // The application object may be gone before this one.
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    if (xcb_connection_t* connection = x11Connection()) {
        for (std::uint16_t lock : kLockVariants) xcb_ungrab_key(connection, *m_keycode, m_root, m_modifiers | lock);
        xcb_flush(connection);
    }
    m_keycode.reset();
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_keycode || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Lock bits are left out of the comparison: Control+Alt with Num Lock on arrives as 0x1c, and
    // masking with 0x0d leaves the 0x0c held in m_modifiers.
    const std::uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    if (press->detail != *m_keycode || (press->state & relevant) != m_modifiers) return false;
    Q_EMIT activated();
    // True ends the handling here, so Qt does not process the press as well.
    return true;
}

}  // namespace vantle::platform
