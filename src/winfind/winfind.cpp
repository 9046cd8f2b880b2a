#include "winfind/winfind.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#ifdef KX_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace kx {
namespace {

// This program's own windows are known on every platform, without asking anybody.
QWindow* ownWindowTitled(const QString& title) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->title() == title) return window;
    }
    return nullptr;
}

void raiseOwnWindow(QWindow* window) {
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->raise();
    window->requestActivate();
}

#if defined(KX_HAVE_XCB) && QT_CONFIG(xcb)

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* raw) {
    return Reply<T>(raw, &std::free);
}

// Errors are taken here rather than left in the event queue, where Qt would
// report them: a listed window may be gone by the time it is asked about.
struct ErrorSink {
    xcb_generic_error_t* error = nullptr;
    ~ErrorSink() { std::free(error); }
    xcb_generic_error_t** operator&() { return &error; }
};

xcb_connection_t* x11Connection() {
    if (!qGuiApp) return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    ErrorSink error;
    const auto answer = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), &error));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<QByteArray> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                   xcb_atom_t type) {
    if (name == XCB_ATOM_NONE) return std::nullopt;
    ErrorSink error;
    const auto answer =
        reply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1 << 16), &error));
    if (!answer || answer->type == XCB_ATOM_NONE) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(answer.get()));
    return QByteArray(data, xcb_get_property_value_length(answer.get()));
}

struct X11Desktop {
    xcb_connection_t* c;
    xcb_atom_t clientList, netWmName, utf8String, activeWindow;

    std::optional<QString> title(xcb_window_t window) const {
        if (const auto name = property(c, window, netWmName, utf8String)) return QString::fromUtf8(*name);
        // Older toolkits set only WM_NAME, in Latin-1.
        if (const auto name = property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING))
            return QString::fromLatin1(*name);
        return std::nullopt;
    }

    // The windows the window manager lists as its clients; nullopt when there
    // is no EWMH window manager.
    std::optional<std::vector<xcb_window_t>> managedWindows(xcb_window_t root) const {
        const auto list = property(c, root, clientList, XCB_ATOM_WINDOW);
        if (!list) return std::nullopt;
        std::vector<xcb_window_t> windows(static_cast<size_t>(list->size()) / sizeof(xcb_window_t));
        std::memcpy(windows.data(), list->constData(), windows.size() * sizeof(xcb_window_t));
        return windows;
    }

    // Without a window manager the top-level windows are the root's children.
    // Unmapped ones are skipped: toolkits keep withdrawn helper windows there.
    std::vector<xcb_window_t> mappedRootChildren(xcb_window_t root) const {
        std::vector<xcb_window_t> windows;
        ErrorSink error;
        const auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), &error));
        if (!tree) return windows;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            ErrorSink gone;
            const auto attributes =
                reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), &gone));
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) windows.push_back(children[i]);
        }
        return windows;
    }

    void activateManaged(xcb_window_t root, xcb_window_t window) const {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = activeWindow;
        // Source 2 (a pager): the user asked for this window by a click, so
        // focus-stealing prevention has no reason to refuse it.
        event.data.data32[0] = 2;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    }

    void activateUnmanaged(xcb_window_t window) const {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }
};

bool findOnX11(const QString& title, bool raise) {
    xcb_connection_t* c = x11Connection();
    if (!c) return false;
    const X11Desktop desktop{c, atom(c, "_NET_CLIENT_LIST"), atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"),
                             atom(c, "_NET_ACTIVE_WINDOW")};
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem; xcb_screen_next(&screens)) {
        const xcb_window_t root = screens.data->root;
        const auto managed = desktop.managedWindows(root);
        for (const xcb_window_t window : managed ? *managed : desktop.mappedRootChildren(root)) {
            if (desktop.title(window) != title) continue;
            if (raise) {
                if (managed)
                    desktop.activateManaged(root, window);
                else
                    desktop.activateUnmanaged(window);
                xcb_flush(c);
            }
            return true;
        }
    }
    return false;
}

#else

// Other platforms (Wayland, offscreen) offer no way to list other programs'
// windows: nothing else is found.
bool findOnX11(const QString&, bool) {
    return false;
}

#endif

bool find(const QString& title, bool raise) {
    if (title.isEmpty()) return false;
    if (QWindow* own = ownWindowTitled(title)) {
        if (raise) raiseOwnWindow(own);
        return true;
    }
    return findOnX11(title, raise);
}

} // namespace

bool windowTitledExists(const QString& title) {
    return find(title, false);
}

bool raiseWindowTitled(const QString& title) {
    return find(title, true);
}

} // namespace kx
