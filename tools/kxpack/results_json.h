// Results files re-scored outside the player: the scoring of a results
// file's stored answers and settings, and its figures as JSON (every mark an
// integer in hundredths, every percentage in hundredths of a percent).
#pragma once

#include "results/scoring.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kxpack {

struct ScoredResults {
    std::string testSettings;
    kx::FinishResult result;
    std::filesystem::path bankPath;
};

// nullopt when the file cannot be read or holds no test settings; why in error.
std::optional<ScoredResults> scoreResultsFile(const std::filesystem::path& path, std::string& error);

// The program's Windows-1252 texts as UTF-8 for JSON and CSV.
std::string utf8Of(std::string_view cp1252);

nlohmann::ordered_json markJson(const kx::FinishResult& result);
// The time limit of a test that had one (else null): limitMinutes,
// extraTimePercent, allowedSeconds, usedSeconds, ranOut.
nlohmann::ordered_json timeJson(const std::string& testSettings);
// "interruptions" (from, to) of a resumed test and "focusLosses" (at, seconds)
// of an exam, each only when there were any: an object to merge into the output.
nlohmann::ordered_json courseJson(const std::string& testSettings);

} // namespace kxpack
