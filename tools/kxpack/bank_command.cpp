// bank: a readable source folder -> a bank file.
#include "cli.h"

#include "bank/bankcheck.h"
#include "bank/banksource.h"
#include "bank/bankwriter.h"

#include <algorithm>
#include <cstdio>

namespace kxpack {

int runBank(const std::filesystem::path& sourceDir, const std::filesystem::path& out) {
    const auto source = kx::readBankSource(sourceDir);
    if (!source.content) return fail(source.error);
    // The checks refuse a source with errors; warnings are shown once the bank is written.
    const auto findings = kx::checkSourceFolder(sourceDir);
    if (std::any_of(findings.begin(), findings.end(), [](const kx::CheckFinding& f) { return f.error; })) {
        printFindings(findings);
        return fail("not written: the source has errors");
    }
    const auto written = kx::writeBank(*source.content, out);
    if (!written.ok) return fail(written.error);
    printFindings(findings);
    std::printf("%s: %zu question pages, %zu pre-test pages, %zu media files, text block %lld bytes\n",
                out.string().c_str(), source.content->questionPages.size(),
                source.content->preTestPages.size(), source.content->media.size(),
                static_cast<long long>(written.textLength));
    return 0;
}

} // namespace kxpack
