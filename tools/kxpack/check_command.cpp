// check: what the player would drop, misread or never find in a source folder
// or a built bank. Also run by `bank` before it writes.
#include "cli.h"

#include "bank/bankcheck.h"

#include <cstdio>

namespace kxpack {

bool printFindings(const std::vector<kx::CheckFinding>& findings) {
    bool errors = false;
    for (const auto& f : findings) {
        std::fprintf(stderr, "%s\n", kx::formatFinding(f).c_str());
        errors = errors || f.error;
    }
    return errors;
}

int runCheck(const std::filesystem::path& target) {
    std::error_code ec;
    const auto findings =
        std::filesystem::is_directory(target, ec) ? kx::checkSourceFolder(target) : kx::checkBankFile(target);
    const bool errors = printFindings(findings);
    size_t warnings = 0;
    for (const auto& f : findings)
        warnings += f.error ? 0 : 1;
    std::printf("%s: %zu errors, %zu warnings\n", target.string().c_str(), findings.size() - warnings,
                warnings);
    return errors ? 1 : 0;
}

} // namespace kxpack
