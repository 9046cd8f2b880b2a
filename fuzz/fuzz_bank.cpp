// A bank's length field, its lists, file header, page lists, window size and
// the extraction plan.
#include "bank/bankfile.h"
#include "bank/extraction.h"
#include "bank/fileheader.h"
#include "bank/windowsize.h"
#include "kxutils/markup.h"
#include "kxutils/scramble.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (kx::initScrambleTables(), true);
    (void)ready;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto length = kx::bankTextLengthFromPrefix(bytes);
    if (length && (*length < 1 || *length > kx::kMaxBankTextLength)) __builtin_trap();
    // Fuzzed bytes read both as a scrambled block and as its plain markup.
    for (const kx::BankLists& lists :
         {kx::bankListsFromBlock(bytes), kx::BankLists{kx::getTagValue(bytes, "fileHeader"), "",
                                                       kx::getTagValue(bytes, "questionFileList"), ""}}) {
        for (const auto& file : kx::parseFileHeader(lists.fileHeader))
            kx::copyName(0, file.name);
        kx::planExtraction(lists.fileHeader, length.value_or(500), int64_t(size) + 1000);
        const int pages = kx::countPages(lists.questionFileList);
        if (int(kx::pageValues(lists.questionFileList).size()) != pages) __builtin_trap();
        kx::windowSizeOfBank(lists.questionFileList);
    }
    return 0;
}
