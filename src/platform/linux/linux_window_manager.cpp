#include "platform/window_manager.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace korvane {
namespace {

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

xcb_atom_t intern_atom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window named by `window`'s _NET_SUPPORTING_WM_CHECK, or none. A stale window answers an
// error, which xcb hands back with the reply instead of through a process-wide handler.
xcb_window_t check_window_of(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t check) {
    const auto cookie = xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

bool window_manager_running() {
    // Not an X display (Wayland, offscreen): the platform's own compositor places windows.
    if (!std::getenv("DISPLAY"))
        return true;
    int screen_number = 0;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, &screen_number));
    if (xcb_connection_has_error(connection.get()))
        return true;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screen_number && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return true;
    const xcb_atom_t check = intern_atom(connection.get(), "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    // EWMH: the root names a child window that names itself; a window manager that died leaves
    // the root's property behind, pointing at a window that no longer exists.
    const xcb_window_t child = check_window_of(connection.get(), screens.data->root, check);
    return child != XCB_WINDOW_NONE && check_window_of(connection.get(), child, check) == child;
}

void set_transient_for(quintptr window, quintptr owner) {
    if (!std::getenv("DISPLAY"))
        return;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()))
        return;
    const auto owner_id = static_cast<xcb_window_t>(owner);
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner_id);
    xcb_flush(connection.get());
}

} // namespace korvane
