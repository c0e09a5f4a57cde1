/*
 * Looks GIO's functions up at run time and turns off exit-on-close for the session bus connection.
 */
#include "support/library_bus_connection.h"

#include <dlfcn.h>

namespace vantle::test {

void keepProcessWhenSessionBusCloses() {
    // RTLD_NOLOAD yields a handle only if GIO is already loaded; otherwise there is nothing to
    // change.
    void* gio = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (gio == nullptr) return;
    using BusGet = void* (*)(int, void*, void**);
    using SetExitOnClose = void (*)(void*, int);
    using Unref = void (*)(void*);
    auto busGet = reinterpret_cast<BusGet>(dlsym(gio, "g_bus_get_sync"));
    auto setExitOnClose = reinterpret_cast<SetExitOnClose>(dlsym(gio, "g_dbus_connection_set_exit_on_close"));
    auto unref = reinterpret_cast<Unref>(dlsym(gio, "g_object_unref"));
    constexpr int kSessionBus = 2;  // G_BUS_TYPE_SESSION
    if (busGet != nullptr && setExitOnClose != nullptr && unref != nullptr) {
        if (void* connection = busGet(kSessionBus, nullptr, nullptr)) {
            setExitOnClose(connection, 0);
            // GIO shares one connection per bus, so the setting outlasts this reference.
            unref(connection);
        }
    }
    dlclose(gio);
}

}  // namespace vantle::test
