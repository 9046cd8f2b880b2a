// The outbox's way to the Learning Record Store over Qt Network: one attempt's
// statements in one POST to URL/statements, with the xAPI version header and
// Basic authentication; TLS certificates are checked as the system trusts
// them (never ignored), and every request has a time-out. The secret lives
// only in memory and in the request's header; it is never logged.
#pragma once

#include "outbox/endpoint.h"
#include "outbox/outbox.h"

#include <memory>
#include <string>

class QNetworkAccessManager;

namespace kx {

struct LrsCredentials {
    std::string key;
    std::string secret;
};

class LrsClient {
public:
    // timeoutMs: the longest a request may take, connection included.
    LrsClient(LrsEndpoint endpoint, LrsCredentials credentials, int timeoutMs = 30000);
    ~LrsClient();
    LrsClient(const LrsClient&) = delete;
    LrsClient& operator=(const LrsClient&) = delete;

    // Posts the entry's statements and waits for the answer in a local event
    // loop. Use it on one thread only: the thread that made the client (a
    // QCoreApplication must exist).
    SendAnswer post(const OutboxEntry& entry);

    const LrsEndpoint& endpoint() const { return endpoint_; }

private:
    LrsEndpoint endpoint_;
    std::string authorization_; // "Basic " + base64(key:secret)
    int timeoutMs_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace kx
