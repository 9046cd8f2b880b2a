// kxpack: builds banks from readable sources, scrambles and unscrambles the
// program's files, and dumps banks, results and language files as plain text.
#include "cli.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage = "usage:\n"
                               "  kxpack scramble IN OUT      plain IN -> OUT scrambled by OUT's extension\n"
                               "  kxpack unscramble IN OUT    IN scrambled by its extension -> plain OUT\n"
                               "  kxpack bank SRC_DIR OUT.kxb build a bank from a source folder\n"
                               "  kxpack dump FILE            print a bank, results or language file\n";

} // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if ((command == "scramble" || command == "unscramble" || command == "bank") && argc == 4) {
        if (command == "scramble") return kxpack::runScramble(argv[2], argv[3]);
        if (command == "unscramble") return kxpack::runUnscramble(argv[2], argv[3]);
        return kxpack::runBank(argv[2], argv[3]);
    }
    if (command == "dump" && argc == 3) return kxpack::runDump(argv[2]);
    std::fputs(kUsage, stderr);
    return 2;
}
