// Shared pieces of the kxpack commands: whole-file reads and the one-line
// error report.
#pragma once

#include "bank/bankcheck.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxpack {

// Prints "kxpack: <message>" on stderr and returns the failing exit code.
int fail(std::string_view message);

// Whole file as bytes; nullopt when it is missing, not a regular file or unreadable.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// The results files named, a folder standing for its ".kxr" files in name order.
std::vector<std::filesystem::path> resultsFilesOf(const std::vector<std::filesystem::path>& inputs);

int runScramble(const std::filesystem::path& in, const std::filesystem::path& out);
int runUnscramble(const std::filesystem::path& in, const std::filesystem::path& out);
int runBank(const std::filesystem::path& sourceDir, const std::filesystem::path& out);
int runDump(const std::filesystem::path& file);
int runMark(const std::filesystem::path& file, bool json);
// json: a JSON array instead of CSV. Inputs are results files or folders of them.
// Prints each finding on stderr; true when one of them is an error.
bool printFindings(const std::vector<kx::CheckFinding>& findings);
int runCheck(const std::filesystem::path& target);
// Arguments after "import": options and question files.
int runImport(const std::vector<std::string>& args);
int runExport(bool json, const std::filesystem::path& out, const std::vector<std::filesystem::path>& inputs);
// seal, unseal and keygen, each parsing its own options (args[1] is the command).
bool isSealCommand(std::string_view command);
int runSealCommand(const std::vector<std::string>& args);
// export --moodle-csv and send take options of their own: the arguments after the command word.
int runExportCommand(const std::vector<std::string>& args);
int runSend(const std::vector<std::string>& args);

} // namespace kxpack
