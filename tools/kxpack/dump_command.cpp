#include "cli.h"

namespace kxpack {

int runDump(const std::filesystem::path& file) { return fail("dump: not available yet"); }

} // namespace kxpack
