// The shared window search on a real X server: an Xvfb of the test's own, a
// second process whose window carries the title, and the test itself watching
// the server (and, in one case, playing the window manager).
#include "support/xvfb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Replies and events from xcb are allocated with malloc and belong to the caller, so they are
// released with free(). A null reply is simply held as null, and callers test for it.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* raw) {
    return Reply<T>(raw, &std::free);
}

// Runs a private X server with three kinds of clients: this test's own connection for watching,
// probe processes that show windows, and probe processes that search for them.
class WindowSearchOnX11 : public testing::Test {
protected:
    void SetUp() override {
        // TearDown() still runs after a skip or a failed ASSERT in here, which is why it tests x
        // before disconnecting.
        if (!kxtest::XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        ASSERT_TRUE(server.start(87, "640x480x24")) << "no free display for Xvfb";
        display = server.display();
        x = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        // xcb_connect() does not return null on failure; the error has to be asked for, and the
        // connection has to be closed even then.
        ASSERT_FALSE(xcb_connection_has_error(x));
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        // Only the child processes get this environment. The test's own process keeps its platform
        // and display.
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", display);
    }
    void TearDown() override {
        // Clients go first, then the test's own connection and the server last, so no process
        // loses its server while it still runs.
        for (auto& window : windows) {
            window->kill();
            window->waitForFinished(5000);
        }
        if (x) xcb_disconnect(x);
        server.stop();
    }

    // A window of another process with this title; returns its X id.
    xcb_window_t showWindow(const QString& title) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(KX_WINFIND_PROBE), {"show", title});
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        // The line may arrive in pieces, so output is collected until the newline. The loop also
        // ends after 15 seconds or once the process has quit.
        while (!output.contains('\n') && clock.elapsed() < 15000 &&
               process->state() != QProcess::NotRunning) {
            process->waitForReadyRead(100);
            output += process->readAllStandardOutput();
        }
        // Handed over before the output is judged, so TearDown() also ends a process that failed
        // to report its window.
        windows.push_back(std::move(process));
        if (!output.startsWith("shown ")) return 0;
        // "shown " has six characters, so "shown 4194311" gives 4194311. Text that is no decimal
        // number gives 0, the value callers treat as failure.
        const xcb_window_t id = output.mid(6).trimmed().toUInt();
        // Wait until the server shows it.
        clock.restart();
        while (clock.elapsed() < 5000) {
            const auto attributes =
                reply(xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, id), nullptr));
            // Viewable means that the window and all its ancestors are mapped. If that takes
            // longer than five seconds, the id is returned all the same.
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) break;
            QThread::msleep(20);
        }
        return id;
    }
    // Runs the probe to its end; returns its exit code and, in output, what it printed.
    int probe(const QStringList& arguments, QString* output = nullptr) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KX_WINFIND_PROBE), arguments);
        if (!process.waitForFinished(20000)) {
            process.kill();
            // -1 stands for a probe that hung or crashed, which keeps it apart from the exit codes
            // 0 for found and 1 for not found.
            return -1;
        }
        if (output) *output = QString::fromLocal8Bit(process.readAllStandardOutput());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // The root's children from bottom to top.
    std::vector<xcb_window_t> stacking() const {
        const auto tree = reply(xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr));
        if (!tree) return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        // The ids are copied into the vector here, since the array belongs to the reply and is
        // freed with it.
        return {children, children + xcb_query_tree_children_length(tree.get())};
    }
    // With the order {a, b, c}, above(c, a) is true. It is false as well when either window is not
    // a direct child of the root, so a false result alone does not prove the reverse order.
    bool above(xcb_window_t upper, xcb_window_t lower) const {
        const auto order = stacking();
        const auto u = std::find(order.begin(), order.end(), upper);
        const auto l = std::find(order.begin(), order.end(), lower);
        return u != order.end() && l != order.end() && u > l;
    }
    xcb_window_t focus() const {
        const auto answer = reply(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
        return answer ? answer->focus : 0;
    }
    xcb_atom_t atom(const char* name) const {
        // The 0 asks the server to create the atom if no client has used the name yet.
        const auto answer =
            reply(xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr));
        return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    kxtest::XvfbServer server;
    QString display;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    QProcessEnvironment environment;
    std::vector<std::unique_ptr<QProcess>> windows;
};

TEST_F(WindowSearchOnX11, WithoutWindowManagerFindsByExactTitleAndRaises) {
    const xcb_window_t tutor = showWindow("Kexel Tutor");
    // Contains the whole title searched for and lies on top, so a search by part of the title
    // could pick the wrong window.
    const xcb_window_t other = showWindow("Notes – Kexel Tutor");
    ASSERT_NE(tutor, 0u);
    ASSERT_NE(other, 0u);
    // Precondition: the later window covers the tutor, so a raise will show in the stacking order.
    ASSERT_TRUE(above(other, tutor));

    // The player's start-up check only looks.
    EXPECT_EQ(probe({"exists", "Kexel Tutor"}), 0);
    EXPECT_EQ(probe({"exists", ""}), 1) << "an empty title matches nothing";
    EXPECT_TRUE(above(other, tutor));

    EXPECT_EQ(probe({"raise", "Kexel Tuto"}), 1) << "exact titles only";
    EXPECT_EQ(probe({"raise", "kexel tutor"}), 1);
    EXPECT_TRUE(above(other, tutor));

    QString output;
    EXPECT_EQ(probe({"raise", "Kexel Tutor"}, &output), 0) << output.toStdString();
    EXPECT_TRUE(above(tutor, other));
    EXPECT_EQ(focus(), tutor);
}

TEST_F(WindowSearchOnX11, WithWindowManagerAsksItToActivate) {
    const xcb_window_t tutor = showWindow("Kexel Tutor");
    ASSERT_NE(tutor, 0u);
    // The test plays the window manager: it lists its clients and receives their requests.
    const xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
    const xcb_atom_t activeWindow = atom("_NET_ACTIVE_WINDOW");
    const xcb_window_t decoy = 0x7fffff; // listed, but no such window: must be passed over
    // The decoy comes first, so the search has to get past a failed lookup before it reaches the
    // tutor.
    const xcb_window_t clients[] = {decoy, tutor};
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, root, clientList, XCB_ATOM_WINDOW, 32, 2, clients);
    // Only one client at a time may select this mask on the root, so an error means that a window
    // manager is present. It also redirects the mapping of new windows to this test, so the tutor
    // has to be shown before.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    const auto error =
        reply(xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask)));
    ASSERT_FALSE(error) << "another window manager runs";
    xcb_flush(x);

    // The probe has ended when this returns, so its request is already on its way when the events
    // are read.
    EXPECT_EQ(probe({"raise", "Kexel Tutor"}), 0);
    bool asked = false;
    while (auto event = reply(xcb_poll_for_event(x))) {
        // The top bit marks events sent by another client, as this request is, so it is masked off
        // before the type is compared.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
        if (message->type == activeWindow && message->window == tutor) asked = true;
    }
    EXPECT_TRUE(asked) << "no _NET_ACTIVE_WINDOW request for the window";

    // A managed window the manager does not list is not looked for among the root's children.
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, root, clientList, XCB_ATOM_WINDOW, 32, 1, &decoy);
    // xcb buffers requests. Without the flush the probe could still read the old list with the
    // tutor in it.
    xcb_flush(x);
    EXPECT_EQ(probe({"raise", "Kexel Tutor"}), 1);
}

TEST_F(WindowSearchOnX11, StarterRaisesTheRunningTutorInsteadOfStartingASecond) {
    QTemporaryDir cd;
    QDir(cd.path()).mkpath("Tutorial");
    QFile stub(cd.filePath("Tutorial/kxTutor"));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\necho started >> \"$(dirname \"$0\")/started.log\"\n");
    stub.close();
    stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    const QString log = cd.filePath("Tutorial/started.log");

    // No tutor runs: the stub is started.
    QString output;
    ASSERT_EQ(probe({"starter", cd.path()}, &output), 0);
    EXPECT_TRUE(output.isEmpty()) << output.toStdString();
    QElapsedTimer clock;
    clock.start();
    // The stub runs as a process of its own and may write its note only after the probe has ended.
    while (!QFileInfo::exists(log) && clock.elapsed() < 5000)
        QThread::msleep(20);
    // Proves that the stub and its log work; without that, the missing log at the end would mean
    // nothing.
    ASSERT_TRUE(QFileInfo::exists(log));
    QFile::remove(log);

    const xcb_window_t tutor = showWindow("Kexel Tutor");
    // Shown second, so it covers the tutor and the starter has something to raise it above.
    const xcb_window_t other = showWindow("Something else");
    ASSERT_TRUE(above(other, tutor));
    ASSERT_EQ(probe({"starter", cd.path()}, &output), 0);
    EXPECT_TRUE(output.isEmpty()) << output.toStdString();
    EXPECT_TRUE(above(tutor, other));
    EXPECT_EQ(focus(), tutor);
    // Gives a wrongly started stub time to write its note before its absence is checked.
    QThread::msleep(500);
    EXPECT_FALSE(QFileInfo::exists(log)) << "a second tutor was started";
}

} // namespace
