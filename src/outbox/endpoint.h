// Where statements go: the LRS's base address as the examiner gives it, and
// the one rule on it. The key and secret travel in every request, so they go
// only over HTTPS, or over plain HTTP to this machine itself (a store or
// relay on the loopback interface).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kx {

struct LrsEndpoint {
    std::string base;       // as given, without trailing slashes
    std::string statements; // base + "/statements"
};

// nullopt, with the reason in why, for anything but an absolute https:// or
// loopback http:// address without user name or password in it.
std::optional<LrsEndpoint> parseLrsEndpoint(std::string_view base, std::string* why = nullptr);

} // namespace kx
