// bank: a readable source folder -> a bank file.
#include "cli.h"

#include "bank/bankcheck.h"
#include "bank/banksource.h"
#include "bank/bankwriter.h"

#include <cstdio>

namespace kxpack {

int runBank(const std::filesystem::path& sourceDir, const std::filesystem::path& out) {
    // The checks first: an error refuses the bank, a warning is only shown.
    if (printFindings(kx::checkSourceFolder(sourceDir))) return fail("not written: the source has errors");
    const auto source = kx::readBankSource(sourceDir);
    if (!source.content) return fail(source.error);
    const auto written = kx::writeBank(*source.content, out);
    if (!written.ok) return fail(written.error);
    std::printf("%s: %zu question pages, %zu pre-test pages, %zu media files, text block %lld bytes\n",
                out.string().c_str(), source.content->questionPages.size(),
                source.content->preTestPages.size(), source.content->media.size(),
                static_cast<long long>(written.textLength));
    return 0;
}

} // namespace kxpack
