/*
 * Tells a sealed bank from an ordinary one by its first bytes and returns a reader for either,
 * asking for a missing password before any key is derived.
 */
#include "seal/openbank.h"

namespace kx::seal {

OpenedBank openBank(const std::filesystem::path& path, std::optional<std::string_view> password) {
    OpenedBank opened;
    if (!isSealedBankFile(path)) {
        auto plain = std::make_unique<PlainBankBytes>(path);
        if (plain->isOpen())
            opened.bytes = std::move(plain);
        else
            opened.error = SealError::unreadable;
        return opened;
    }
    opened.sealed = true;
    if (!password) {
        opened.passwordNeeded = true;
        return opened;
    }
    auto sealedBank = SealedBank::open(path, *password);
    opened.error = sealedBank.error;
    if (sealedBank.bank) {
        // Copied out first, because the move below leaves sealedBank.bank null.
        opened.resultsKey = sealedBank.bank->resultsKey();
        opened.bytes = std::move(sealedBank.bank);
    }
    return opened;
}

} // namespace kx::seal
