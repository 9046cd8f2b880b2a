// The real xAPI statements service (npm's xapi-statements, in memory) started
// on a loopback port for a test, a loopback relay in front of it that a test
// stops and starts to cut the way, and the xAPI validator, all run with the
// machine's Node.js from the folder the tools were installed into.
#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kxtest {

// The folder given by KX_LRS_TOOLS, where scripts/lrs-tools.sh installed the tools.
std::filesystem::path lrsToolsFolder();

// A free TCP port on 127.0.0.1 at the moment of asking.
int freeLoopbackPort();

class NodeProcess {
public:
    NodeProcess() = default;
    ~NodeProcess() { stop(); }
    NodeProcess(const NodeProcess&) = delete;
    NodeProcess& operator=(const NodeProcess&) = delete;
    // Starts node with args (and env added to the environment), its output to log.
    bool start(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::filesystem::path& log);
    // Ends the process by its id and waits for it.
    void stop();
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Waits until something answers TCP on 127.0.0.1:port (at most timeoutMs).
bool waitForPort(int port, int timeoutMs);

class LrsServer {
public:
    // Starts the service on a free port with storage in folder; false when it did not come up.
    bool start(const std::filesystem::path& folder);
    int port() const { return port_; }
    // Base address as the outbox takes it: statements go to base + "/statements".
    std::string base(int port) const { return "http://127.0.0.1:" + std::to_string(port) + "/xAPI"; }

private:
    NodeProcess process_;
    int port_ = 0;
};

class Relay {
public:
    explicit Relay(int targetPort) : target_(targetPort), port_(freeLoopbackPort()) {}
    bool start(const std::filesystem::path& log);
    void stop() { process_.stop(); }
    int port() const { return port_; }

private:
    NodeProcess process_;
    int target_;
    int port_;
};

// GET base/statements?registration=id with the test's credentials: the stored statements.
std::optional<QByteArray> storedStatements(const std::string& base, const std::string& registration);

// Runs the xAPI validator over a JSON array of statements; "" when all are
// valid, else its report.
std::string invalidStatements(const std::string& jsonArray, const std::filesystem::path& scratch);

} // namespace kxtest
