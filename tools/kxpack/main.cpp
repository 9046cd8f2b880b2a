// kxpack: builds banks from readable sources, scrambles and unscrambles the
// program's files, and dumps banks, results and language files as plain text.
#include "cli.h"
#include "examiner_key.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  kxpack scramble IN OUT      plain IN -> OUT scrambled by OUT's extension\n"
    "  kxpack unscramble IN OUT    IN scrambled by its extension -> plain OUT\n"
    "  kxpack bank SRC_DIR OUT.kxb build a bank from a source folder\n"
    "  kxpack dump FILE            print a bank, results or language file\n"
    "  kxpack mark FILE.kxr [--json]\n"
    "                              score a results file again from its answers\n"
    "  kxpack export --csv|--json OUT FILE.kxr|FOLDER...\n"
    "                              one row per results file, as CSV or JSON\n"
    "  kxpack seal [--password-file F] [--results-key KEY.pub] --out SEALED.kxb BANK.kxb\n"
    "                              encrypt a bank with a password\n"
    "  kxpack unseal [--password-file F] --out BANK.kxb SEALED.kxb\n"
    "  kxpack keygen --out NAME       the examiner's key pair NAME.pub, NAME.key\n"
    "  kxpack check SRC_DIR|BANK.kxb\n"
    "                              report what the player would drop or not find\n"
    "  kxpack import [--window WxH] [--title TEXT] --out OUT.kxb|--source DIR FILE...\n"
    "                              a bank from Moodle XML, GIFT or Aiken files\n"
    "  kxpack export --moodle-csv OUT.csv [--identity N] [--grade percentage|score]\n"
    "                FILE.kxr|FOLDER...  a gradebook import for Moodle\n"
    "  kxpack send --lrs URL [--key K] [--account-detail N] [--home-page URL]\n"
    "                FILE.kxr|FOLDER...  the results as xAPI statements to an LRS\n"
    "  mark, export and dump take --key NAME.key for sealed results files\n";

} // namespace

// Picks the command by its word and its argument count together. A known command with the wrong
// count matches no branch and reaches the usage text at the end, like an unknown one. Each run
// function's return value becomes the exit code.
int main(int argc, char** argv) {
    // These commands get the whole argument list, program name included, so their options start at
    // args[2]. import, send and the Moodle export get only what follows the command word.
    if (argc > 1 && kxpack::isSealCommand(argv[1]))
        return kxpack::runSealCommand(std::vector<std::string>(argv, argv + argc));
    // The shortened list replaces argc and argv, so the counts tested below do not include "--key
    // FILE". args owns the array argv then points to and must live to the end of main. It has no
    // closing null pointer: argv[argc] must not be read.
    std::vector<char*> args = kxpack::withoutKeyOption(argc, argv);
    argc = static_cast<int>(args.size());
    argv = args.data();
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
    if (command == "check" && argc == 3) return kxpack::runCheck(argv[2]);
    if (command == "dump" && argc == 3) return kxpack::runDump(argv[2]);
    // --json is accepted only after the file. By the time runMark is called, four arguments can
    // only mean that it was given.
    if (command == "mark" && (argc == 3 || (argc == 4 && std::string_view(argv[3]) == "--json")))
        return kxpack::runMark(argv[2], argc == 4);
    // Five arguments are the program, "export", the format, OUT and at least one input. An unknown
    // format falls through to the usage text.
    if (command == "export" && argc >= 5) {
        const std::string_view format = argv[2];
        if (format == "--csv" || format == "--json")
            return kxpack::runExport(format == "--json", argv[3],
                                     std::vector<std::filesystem::path>(argv + 4, argv + argc));
        // The format word stays in as args[0], so OUT is args[1], as runExportCommand expects. A
        // char** does not convert to a string, so the braces build the vector from the range and
        // not from two elements.
        if (format == "--moodle-csv") return kxpack::runExportCommand({argv + 2, argv + argc});
    }
    // No count is tested here: with nothing after "import" the list is empty, and runImport prints
    // its own usage.
    if (command == "import") return kxpack::runImport(std::vector<std::string>(argv + 2, argv + argc));
    if (command == "send" && argc >= 3) return kxpack::runSend({argv + 2, argv + argc});
    // Help that was asked for goes to stdout with exit code 0; here the same text goes to stderr
    // with 2, so a script can tell the two apart.
    std::fputs(kUsage, stderr);
    return 2;
}
