// What our floating windows ask of the X server and its window manager, and
// what it tells of the focused window.
#include "platform/window_system.h"

#include "platform/process_table_reader.h"

#include "support/event_loop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace vantle::platform {
namespace {

// A client of its own on the test's display, as another program would be.
class XClient {
public:
    // A null display name makes xcb_connect take the display from DISPLAY. m_screen has to stay
    // declared before m_connection: its initializer sets 0 first and the connect then writes the
    // preferred screen number, while the reverse order would overwrite that number.
    XClient() : m_connection(xcb_connect(nullptr, &m_screen)) {}
    ~XClient() { xcb_disconnect(m_connection); }
    // xcb_connect hands back a connection object even when it fails, so the error state is what
    // tells, not a null pointer.
    bool isConnected() const { return xcb_connection_has_error(m_connection) == 0; }
    xcb_connection_t* connection() const { return m_connection; }

    // The 0 asks the server to create the atom if no client has named it yet. Without a reply the
    // result is XCB_ATOM_NONE. xcb allocates replies with malloc, hence std::free as the deleter.
    xcb_atom_t atom(const char* name) const {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, strlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    // Reads at most 64 items of 32 bits. A property that is not set has format 0 in its reply and
    // so gives an empty vector, as does a lost reply.
    std::vector<uint32_t> property(xcb_window_t window, const char* name, xcb_atom_t type) const {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, atom(name), type, 0, 64),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32) return {};
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        // The length comes in bytes: four atoms are 16 bytes, and 16 / 4 gives 4 items. The vector
        // copies them before the reply is freed.
        return {data, data + xcb_get_property_value_length(reply.get()) / 4};
    }
    // Owns (or gives up) the screen's compositing-manager selection.
    void ownCompositorSelection(bool own) {
        // The owner window is created on the first call and reused, so claiming and giving up
        // concern the same window. It is never mapped; a selection just needs some window as its
        // owner.
        if (m_window == 0) {
            m_window = xcb_generate_id(m_connection);
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        xcb_set_selection_owner(m_connection, own ? m_window : xcb_window_t{XCB_WINDOW_NONE}, atom("_NET_WM_CM_S0"),
                                XCB_CURRENT_TIME);
        // A round trip: the server has done it once it answers.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // What a window manager does when a window takes the focus; none removes the property.
    void setActiveWindow(std::optional<xcb_window_t> window) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        if (window) {
            // Format 32 with a count of 1: the property holds exactly one window id, read from
            // inside the optional.
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW,
                                32, 1, &*window);
        } else {
            xcb_delete_property(m_connection, root, atom("_NET_ACTIVE_WINDOW"));
        }
        // xcb buffers requests, so waiting for this reply both sends the change and shows that the
        // server has processed it. Qt hears of it on its own connection, so callers still have to
        // poll for the effect.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    // A window of this client that names no process.
    xcb_window_t anonymousWindow() {
        // No _NET_WM_PID is set on it, which is what makes it anonymous. There is no round trip
        // here: the server handles one connection's requests in order, so the one in
        // setActiveWindow covers the creation too. The window lasts until this client disconnects.
        const xcb_window_t window = xcb_generate_id(m_connection);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }

private:
    int m_screen = 0;
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

class WindowSystemOnX11 : public ::testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running. The client is a member and
    // has already tried to connect by now, so its result can be checked.
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        ASSERT_TRUE(other.isConnected());
    }
    XClient other;
};

TEST_F(WindowSystemOnX11, ACompositorIsThereWhileSomeoneOwnsItsSelection) {
    EXPECT_FALSE(WindowSystem::hasCompositor());
    // The call returns after the server has changed the owner, so the next check needs no polling.
    other.ownCompositorSelection(true);
    EXPECT_TRUE(WindowSystem::hasCompositor());
    other.ownCompositorSelection(false);
    EXPECT_FALSE(WindowSystem::hasCompositor());
}

TEST_F(WindowSystemOnX11, AFloatingPanelIsOnEveryWorkspaceAndOutOfTheTaskbarBesideQtsOwnStates) {
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel.resize(100, 50);
    WindowSystem::markAsFloatingPanel(&panel);
    panel.show();
    ASSERT_TRUE(test::spinUntil([&] { return panel.windowHandle()->isExposed(); }));
    const auto window = static_cast<xcb_window_t>(panel.winId());

    const std::vector<uint32_t> states = other.property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    // The last state belongs to WindowStaysOnTopHint; finding it beside the others shows that
    // marking the panel did not replace the states Qt sets.
    for (const char* state :
         {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"}) {
        EXPECT_NE(std::find(states.begin(), states.end(), other.atom(state)), states.end()) << state;
    }
    // In the window manager hints, 0xFFFFFFFF as the desktop means all desktops. Comparing whole
    // vectors also requires that it is the sole value.
    EXPECT_EQ(other.property(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), std::vector<uint32_t>{0xFFFFFFFF});

    // Shown again after a hide: still only one of each.
    panel.hide();
    WindowSystem::markAsFloatingPanel(&panel);
    panel.show();
    ASSERT_TRUE(test::spinUntil([&] { return panel.windowHandle()->isExposed(); }));
    const std::vector<uint32_t> again = other.property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    EXPECT_EQ(std::count(again.begin(), again.end(), other.atom("_NET_WM_STATE_STICKY")), 1);
}

TEST_F(WindowSystemOnX11, TheFocusedWindowNamesItsProcessAsTheFocusMoves) {
    // Starts from a known state, whatever an earlier client left on the root window. Deleting a
    // property that is not set is no error.
    other.setActiveWindow(std::nullopt);
    // The answer is kept until the window manager names another window; it arrives as an event.
    const auto becomes = [](std::optional<int> expected) {
        return test::spinUntil([&] { return WindowSystem::activeWindowProcessId() == expected; });
    };
    EXPECT_TRUE(becomes(std::nullopt)) << "no window manager names one";

    QWidget window;
    window.resize(100, 50);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return window.windowHandle()->isExposed(); }));
    other.setActiveWindow(static_cast<xcb_window_t>(window.winId()));
    ASSERT_TRUE(becomes(QCoreApplication::applicationPid())) << "Qt names its process on its windows";
    ProcessTableReader reader;
    ProcessStat process;
    ASSERT_TRUE(reader.read(QCoreApplication::applicationPid(), process));
    // The kernel keeps 15 characters of a process name, which would leave "test_platform_x" of
    // these 17; the full name has to come from elsewhere.
    EXPECT_EQ(process.name, "test_platform_x11") << "the kernel's cut name, widened by the command line";

    // Moving from our window to one without a process id shows that the previous answer is
    // dropped, not carried over.
    other.setActiveWindow(other.anonymousWindow());
    EXPECT_TRUE(becomes(std::nullopt)) << "a window that names no process";
    other.setActiveWindow(static_cast<xcb_window_t>(window.winId()));
    EXPECT_TRUE(becomes(QCoreApplication::applicationPid())) << "back on our window";
    other.setActiveWindow(std::nullopt);
    EXPECT_TRUE(becomes(std::nullopt));
}

}  // namespace
}  // namespace vantle::platform
