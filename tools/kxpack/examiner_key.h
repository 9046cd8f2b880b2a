// The examiner's secret key given with "--key FILE" to the commands that read
// results files, which then open results sealed for the examiner.
#pragma once

#include "seal/sealedresults.h"

#include <string>
#include <vector>

namespace kxpack {

// argv without "--key FILE" (taken only after mark, export and dump), whose
// FILE becomes the key those commands use.
std::vector<char*> withoutKeyOption(int argc, char** argv);

// The key pair of --key, read once; nullptr when none was given. error is set
// (and nullptr returned) when the file given is not a secret key file.
const kx::seal::KeyPair* examinerKey(std::string& error);

// The results file at path, opened with the examiner's key when sealed; why
// not in error (naming the file).
std::optional<kx::ResultsFile> readResultsForExaminer(const std::filesystem::path& path, std::string& error);

} // namespace kxpack
