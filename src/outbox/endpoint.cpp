/*
 * Checks a base address as text and derives the statements address from it. Scheme and host are
 * compared in a lower-case copy, while the result is taken from the original, so a path keeps its
 * case. Both texts have the same length, so a position found in one is valid in the other. The
 * checks run in order, and the first that fails gives the reason.
 */
#include "outbox/endpoint.h"

#include <algorithm>
#include <cctype>

namespace kx {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool isLoopbackHost(std::string_view host) {
    const std::string h = lower(host);
    if (h == "localhost" || h == "[::1]") return true;
    // 127.0.0.0/8 as four dotted numbers.
    if (!h.starts_with("127.")) return false;
    int parts = 0;
    size_t at = 0;
    while (at <= h.size()) {
        const size_t dot = std::min(h.find('.', at), h.size());
        const std::string_view part = std::string_view(h).substr(at, dot - at);
        // Digits only and at most three of them, checked first, keep std::stoi from throwing.
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string_view::npos ||
            std::stoi(std::string(part)) > 255)
            return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

// Returning nullopt lets a caller refuse in one return statement; why may be null.
std::nullopt_t refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return std::nullopt;
}

} // namespace

std::optional<LrsEndpoint> parseLrsEndpoint(std::string_view base, std::string* why) {
    if (base.find_first_of(" \t\r\n") != std::string_view::npos || base.find('\0') != std::string_view::npos)
        return refuse(why, "the address holds blanks or control characters");
    const std::string text = lower(base);
    bool secure = false;
    size_t authorityAt = 0;
    if (text.starts_with("https://")) {
        secure = true;
        authorityAt = 8;
    } else if (text.starts_with("http://")) {
        authorityAt = 7;
    } else {
        return refuse(why, "the address must start with https://");
    }
    const size_t authorityEnd = std::min(text.find_first_of("/?#", authorityAt), text.size());
    const std::string_view authority = std::string_view(base).substr(authorityAt, authorityEnd - authorityAt);
    if (authority.empty()) return refuse(why, "the address names no host");
    if (authority.find('@') != std::string_view::npos)
        return refuse(why, "the address must not hold a user name or password");
    // The search starts where the authority ends, so a "?" directly after the host is found as
    // well.
    if (text.find_first_of("?#", authorityEnd) != std::string::npos)
        return refuse(why, "the address must not hold a query or fragment");
    // The host without its port ("[::1]:8080", "host:8080").
    std::string_view host = authority;
    // An IPv6 host has colons of its own, so it is cut at its bracket and not at the first colon.
    if (host.starts_with("[")) {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return refuse(why, "the address names no host");
        host = host.substr(0, close + 1);
    } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    if (host.empty()) return refuse(why, "the address names no host");
    if (!secure && !isLoopbackHost(host))
        return refuse(why,
                      "plain http:// is allowed only to this machine (127.0.0.1, localhost); use https://");
    LrsEndpoint endpoint;
    endpoint.base = std::string(base);
    // Trailing slashes go so that the join below gives exactly one; trimming stops at the host's
    // end.
    while (endpoint.base.size() > authorityEnd && endpoint.base.ends_with('/'))
        endpoint.base.pop_back();
    endpoint.statements = endpoint.base + "/statements";
    return endpoint;
}

} // namespace kx
