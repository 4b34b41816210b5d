#pragma once
// A real X server with a real window manager for a test fixture, started and ended by the
// test, and what the X server says of a window: mapped, framed, stacked.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QRect>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ui_qt.h"
#include "wait_for.h"

extern char** environ;

namespace wmtest {

inline std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= rest.size()) {
        const size_t end = std::min(rest.find(':', pos), rest.size());
        const std::filesystem::path p = std::filesystem::path(rest.substr(pos, end - pos)) / name;
        if (access(p.c_str(), X_OK) == 0) return p.string();
        pos = end + 1;
    }
    return {};
}

inline pid_t spawn(const std::vector<std::string>& args,
                   const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, args[0].c_str(), actions, nullptr, argv.data(), environ) == 0 ? pid
                                                                                           : -1;
}

inline void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(50000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

}  // namespace wmtest

// The fixture Base on an X server of its own with openbox, the Qt view installed on it.
// A derived fixture's TearDown runs before the view and the server go.
template <class Base>
class UnderWindowManager : public Base {
  protected:
    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
#if defined(__SANITIZE_THREAD__)
        // Qt's XCB plugin and the X libraries hand events and locks between their own threads
        // in code built without the sanitizer, which reports what it cannot see ordered.
        GTEST_SKIP() << "the X client libraries are not built with ThreadSanitizer";
#endif
        const std::string xvfb = wmtest::onPath("Xvfb"), wm = wmtest::onPath("openbox");
        if (xvfb.empty() || wm.empty())
            GTEST_SKIP() << "needs Xvfb and openbox installed (scripts/setup installs both)";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        server = wmtest::spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                "1280x800x24", "-nolisten", "tcp"},
                               &fa);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        ASSERT_GT(server, 0);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char ch = 0;
        while (poll(&p, 1, 60000) > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        xcb = xcb_connect(display.c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(xcb));
        std::vector<std::string> args = {wm, "--sm-disable"};
        if (!config.empty()) args.insert(args.end(), {"--config-file", config});
        manager = wmtest::spawn(args);
        ASSERT_GT(manager, 0);
        ASSERT_TRUE(mvtest::waitFor([&] { return managerRunning(); }, 60000))
            << "openbox did not take the screen";
        managerReady();
        if (this->HasFatalFailure()) return;
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        ui_qt::install();
    }
    void TearDown() override {
        if (ui_qt::installed()) {
            beforeUninstall();
            ui_qt::uninstall();
        }
        // The X connection ends before its server does.
        delete qApp;
        if (xcb) xcb_disconnect(xcb);
        xcb = nullptr;
        wmtest::stop(manager);
        wmtest::stop(server);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        Base::TearDown();
    }
    // What goes while the view is still there.
    virtual void beforeUninstall() {}
    // What a test waits for of the window manager before the program connects to the server.
    virtual void managerReady() {}

    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, uint16_t(strlen(name)), name),
                                        nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    // A window manager announces itself on the root window.
    bool managerRunning() {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
        auto* r = xcb_get_property_reply(
            xcb,
            xcb_get_property(xcb, 0, root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        const bool there = r && xcb_get_property_value_length(r) == 4;
        free(r);
        return there;
    }
    // What the X server says of a window: mapped and viewable.
    bool viewable(QWidget* w) {
        if (!w || !w->windowHandle()) return false;
        auto* r = xcb_get_window_attributes_reply(
            xcb, xcb_get_window_attributes(xcb, xcb_window_t(w->windowHandle()->winId())), nullptr);
        const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        free(r);
        return v;
    }
    // The window's ancestor that is a child of the root: its frame, or the window itself.
    xcb_window_t topOf(QWidget* w) {
        if (!w || !w->windowHandle()) return 0;
        xcb_window_t id = xcb_window_t(w->windowHandle()->winId());
        for (;;) {
            auto* t = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, id), nullptr);
            if (!t) return 0;
            const xcb_window_t parent = t->parent, root = t->root;
            free(t);
            if (parent == root) return id;
            id = parent;
        }
    }
    // The frame the window manager put around a window, from the X server.
    bool frameOf(QWidget* w, QRect& frame) {
        const xcb_window_t id = topOf(w);
        if (!id) return false;
        auto* g = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, id), nullptr);
        if (!g) return false;
        frame = QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        free(g);
        return true;
    }
    // Where the window manager stacks a window's frame among the root's children (0 lowest), -1
    // when it has none.
    int stackPlace(QWidget* w) {
        const xcb_window_t id = topOf(w);
        if (!id) return -1;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
        auto* t = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, root), nullptr);
        if (!t) return -1;
        const xcb_window_t* children = xcb_query_tree_children(t);
        int place = -1;
        for (int i = 0; i < xcb_query_tree_children_length(t); ++i)
            if (children[i] == id) place = i;
        free(t);
        return place;
    }

    pid_t server = -1, manager = -1;
    std::string display;
    std::string config;  // the window manager's own configuration, if any
    xcb_connection_t* xcb = nullptr;
};
