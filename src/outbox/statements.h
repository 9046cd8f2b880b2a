// What the examiner's Learning Record Store receives for one attempt: xAPI
// statements built from the finished test's state and its scoring, with the
// same numbers as the report. Every id is a name-based UUID of the attempt,
// so sending the same attempt again names the same statements and the store
// recognises them.
#pragma once

#include "outbox/outbox.h"
#include "results/scoring.h"
#include "results/teststate.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// SHA-1 name-based UUID (RFC 4122 version 5) of name in the namespace given
// as 36-character text; "" when that text is not a UUID.
std::string nameBasedUuid(std::string_view namespaceUuid, std::string_view name);

// The namespace of every id this program names.
inline constexpr std::string_view kStatementNamespace = "f5da41a8-8c85-4754-b637-30254d1c68ab";

// What tells one attempt from another: the bank (its file name, test name,
// examiner and creation date, which the bank carries wherever it is copied),
// the start stamp and the candidate's three details (machines started in the
// same second are told apart by who sits at them).
struct AttemptIds {
    std::string bank;                      // UUID of the bank; the activity id is kBankActivityPrefix + bank
    std::string registration;              // UUID of the attempt; also the outbox entry's name
    std::string statement;                 // the attempt's own statement
    std::string question(int index) const; // the statement of question index (0-based)
};

inline constexpr std::string_view kBankActivityPrefix = "urn:kxx:bank:";

AttemptIds attemptIdsOf(std::string_view testSettings, const std::filesystem::path& bankPath);

struct StatementOptions {
    std::string homePage;  // the account's home page (the system the account names belong to)
    int accountDetail = 1; // which of userDetails1..3 is the account name
};

// The pass mark of the test settings' passPercentage entry in hundredths of
// a percent; nullopt when the entry is missing, empty or not above 0.
std::optional<int32_t> passMarkOf(std::string_view testSettings);

// The statements of a finished attempt as a JSON array (UTF-8 text): the
// attempt ("completed", or "passed"/"failed" against the pass mark) with its
// score, duration and registration, then one "answered" statement per
// question with answer items. testSettings holds the end stamp.
std::string attemptStatements(const TestState& state, const FinishResult& result,
                              const StatementOptions& options);

// The outbox entry of a finished attempt: scored here, named by its registration.
OutboxEntry attemptEntry(const TestState& state, const StatementOptions& options);

} // namespace kx
