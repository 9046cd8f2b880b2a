/*
 * Runs the helper processes the tests talk to and checks what arrived. The statements service and
 * the relay are both Node programs started through NodeProcess, which holds one child at a time; a
 * start succeeds only once waitForPort has reached the child's port, since a spawned process may
 * not be listening yet. storedStatements then reads back over HTTP what the service holds, and
 * invalidStatements hands JSON to a validator script. Both tools and scripts are found through
 * KX_LRS_TOOLS and the test folder, so the environment must be set before a start.
 */
#include "lrsserver.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kxtest {

std::filesystem::path lrsToolsFolder() {
    const char* folder = std::getenv("KX_LRS_TOOLS");
    return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

// Port 0 lets the system choose. The listener closes on return, which leaves the port free for the
// caller's process, or with nobody on it.
int freeLoopbackPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Success means only that the process was created; callers wait for its port to know that it is
// ready.
bool NodeProcess::start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        const std::filesystem::path& log) {
    stop();
    std::vector<std::string> environment(env);
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    // Pointers are taken only when the strings are complete: adding to the vector later could move
    // them. Both arrays must end in a null pointer.
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvText{"node"};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Appending keeps the earlier output when a relay is restarted on the same log.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // After a failed spawn the pid has no defined value, and stop() must not signal it.
    if (rc != 0) pid_ = -1;
    return rc == 0;
}

void NodeProcess::stop() {
    // Also makes a second stop harmless. Passing -1 to kill would signal every process this user
    // may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Allows 100 x 50 ms, about five seconds, for a clean end before SIGKILL. waitpid also reaps
    // the child, which would otherwise stay as a zombie.
    for (int n = 0; n < 100; ++n) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

bool waitForPort(int port, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (socket.waitForConnected(500)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool LrsServer::start(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "storage");
    port_ = freeLoopbackPort();
    const auto server = lrsToolsFolder() / "node_modules" / "xapi-statements" / "dist" / "server.js";
    const std::string port = std::to_string(port_);
    const std::vector<std::string> env = {"EVENTS_REPO=test",
                                          "AUTH_REPO=test",
                                          "MODELS_REPO=memory",
                                          "STORAGE_REPO=local",
                                          "EXPRESS_PORT=" + port,
                                          "FS_LOCAL_STORAGE_DIR=" + (folder / "storage").string(),
                                          "EXPRESS_MORGAN_DIRECTORY=" + (folder / "access").string(),
                                          "WINSTON_CONSOLE_LEVEL=warn"};
    if (!process_.start({server.string()}, env, folder / "lrs.log")) return false;
    return waitForPort(port_, 30000);
}

// Uses the same port on each start, so clients find the relay at the address they already have
// after a cut.
bool Relay::start(const std::filesystem::path& log) {
    const auto script = std::filesystem::path(KX_LRS_TEST_DIR) / "proxy.js";
    if (!process_.start({script.string(), std::to_string(port_), std::to_string(target_)}, {}, log))
        return false;
    return waitForPort(port_, 10000);
}

std::optional<QByteArray> storedStatements(const std::string& base, const std::string& registration) {
    QNetworkAccessManager manager;
    QUrl url(QString::fromStdString(base + "/statements"));
    QUrlQuery query;
    query.addQueryItem("registration", QString::fromStdString(registration));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("X-Experience-API-Version", "1.0.3");
    request.setRawHeader("Authorization", "Basic " + QByteArray("test:test").toBase64());
    request.setTransferTimeout(10000);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Entering the loop after the reply has finished would wait for a signal that has already
    // gone.
    if (!reply->isFinished()) loop.exec();
    // Without a response the attribute is empty and gives 0, so a failed connection ends as
    // nullopt too.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    if (status != 200) return std::nullopt;
    return body;
}

std::string invalidStatements(const std::string& jsonArray, const std::filesystem::path& scratch) {
    const auto file = scratch / "statements-to-validate.json";
    {
        // The block closes and flushes the file before the validator reads it.
        std::ofstream out(file, std::ios::binary);
        out << jsonArray;
    }
    const auto script = std::filesystem::path(KX_LRS_TEST_DIR) / "validate.js";
    const auto log = scratch / "validate.log";
    const std::string command = "NODE_PATH='" + (lrsToolsFolder() / "node_modules").string() + "' node '" +
                                script.string() + "' '" + file.string() + "' >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Empty means valid, so callers can compare with "" and see the report when it fails.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string() : "validator: " + report;
}

} // namespace kxtest
