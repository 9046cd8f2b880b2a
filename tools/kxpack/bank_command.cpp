#include "cli.h"

namespace kxpack {

int runBank(const std::filesystem::path& sourceDir, const std::filesystem::path& out) {
    return fail("bank: not available yet");
}

} // namespace kxpack
