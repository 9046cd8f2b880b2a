// Opening any bank for reading and extraction: an ordinary bank where it lies,
// a sealed one with its password. The one call the player makes before it
// reads a bank's lists and extracts its media.
#pragma once

#include "bank/bankbytes.h"
#include "seal/sealedbank.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace kx::seal {

struct OpenedBank {
    std::unique_ptr<BankBytes> bytes; // null on failure
    bool sealed = false;
    // The examiner's key of a sealed bank: results and journals go sealed to it.
    std::optional<PublicKey> resultsKey;
    // passwordNeeded: sealed, and no password was given (ask, then call again).
    bool passwordNeeded = false;
    SealError error = SealError::none;
};

// password is ignored for an ordinary bank. A sealed bank is checked whole
// (password, every chunk) before it is handed out.
OpenedBank openBank(const std::filesystem::path& path, std::optional<std::string_view> password);

} // namespace kx::seal
