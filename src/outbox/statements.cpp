/*
 * Turns a finished test into the JSON text of its xAPI statements, wrapped in an outbox entry.
 * attemptEntry() scores the test and attemptStatements() builds one statement for the attempt,
 * then one for each question with items, all sharing the actor, registration and time stamp. The
 * ids form a chain of hashes: the bank's id goes into the registration, and the registration into
 * the statement ids. They depend on nothing but the test settings, the bank's file name and the
 * question index, so no clock or random value may enter them.
 */
#include "outbox/statements.h"

#include "bank/datestamps.h"
#include "kxutils/cp1252.h"
#include "kxutils/markup.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace kx {

namespace {

// Reads the 36-character form, hyphens at fixed places and hex digits in either case; anything
// else gives nullopt.
std::optional<std::array<unsigned char, 16>> uuidBytes(std::string_view text) {
    std::array<unsigned char, 16> bytes{};
    if (text.size() != 36) return std::nullopt;
    size_t b = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const char c = text[i];
        int v = 0;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return std::nullopt;
        // b counts hex digits, two to a byte: for "f5" the byte is first 0x0f, then shifted up and
        // filled to 0xf5. The 32 digits left besides the hyphens fill exactly 16 bytes.
        bytes[b / 2] = static_cast<unsigned char>(bytes[b / 2] << 4 | v);
        ++b;
    }
    return bytes;
}

// Writes lower-case hex; 32 digits, 4 hyphens and the closing zero need the 37 characters.
std::string uuidText(const unsigned char* bytes) {
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// Each part of a name is preceded by its length, so ("ab", "c") and ("a", "bc")
// never name the same thing.
std::string joinedName(std::initializer_list<std::string_view> parts) {
    // ("ab", "c") becomes "2:ab1:c", ("a", "bc") becomes "1:a2:bc". Changing this form would
    // change every id built from it.
    std::string name;
    for (const std::string_view part : parts) {
        name += std::to_string(part.size());
        name += ':';
        name += part;
    }
    return name;
}

// Whole values stay JSON integers and others become fractions: 300 gives 3, 250 gives 2.5.
nlohmann::json decimalOf(int32_t hundredths) {
    if (hundredths % 100 == 0) return hundredths / 100;
    return static_cast<double>(hundredths) / 100.0;
}

// result.score as xAPI allows it: min and max only when max lies above min,
// raw within them.
nlohmann::json scoreOf(int32_t score, int32_t maximum, int32_t minimum, const Percentage* percentage) {
    nlohmann::json out;
    out["raw"] = decimalOf(score);
    if (maximum > minimum && score >= minimum && score <= maximum) {
        out["min"] = decimalOf(minimum);
        out["max"] = decimalOf(maximum);
    }
    if (percentage && percentage->defined) {
        // The value is in hundredths of a percent, so 10000 is the full mark: 7550 gives 0.755.
        // Clamping keeps scaled within -1 to 1.
        const int32_t scaled = std::clamp(percentage->value, -10000, 10000);
        out["scaled"] = static_cast<double>(scaled) / 10000.0;
    }
    return out;
}

nlohmann::json verbOf(std::string_view word) {
    return {{"id", "http://adlnet.gov/expapi/verbs/" + std::string(word)},
            {"display", {{"en-US", std::string(word)}}}};
}

std::string detail(std::string_view settings, int n) {
    return getTagValue(settings, "userDetails" + std::to_string(n));
}

} // namespace

std::string nameBasedUuid(std::string_view namespaceUuid, std::string_view name) {
    const auto space = uuidBytes(namespaceUuid);
    if (!space) return {};
    // The namespace goes in as its 16 raw bytes, not as text, followed directly by the name.
    std::string input(reinterpret_cast<const char*>(space->data()), space->size());
    input += name;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-1 gives 20 bytes, of which the first 16 are used. A failed digest returns "", as a bad
    // namespace does.
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha1(), nullptr) != 1 || length < 16)
        return {};
    // These bits mark the UUID's version and variant and replace hash bits: 0xA3 in byte 6 becomes
    // 0x53, 0xFF in byte 8 becomes 0xBF.
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x50);
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
    return uuidText(digest);
}

std::string AttemptIds::question(int index) const {
    return nameBasedUuid(kStatementNamespace, joinedName({"question", registration, std::to_string(index)}));
}

// Only the file name of bankPath counts, so moving the bank to another folder keeps its ids. The
// order of the parts matters as much as their values: swapping two would give a resent attempt new
// ids.
AttemptIds attemptIdsOf(std::string_view testSettings, const std::filesystem::path& bankPath) {
    AttemptIds ids;
    const std::string fileName = bankPath.filename().string();
    ids.bank = nameBasedUuid(kStatementNamespace,
                             joinedName({"bank", fileName, getTagValue(testSettings, "testName"),
                                         getTagValue(testSettings, "ExaminerName"),
                                         getTagValue(testSettings, "creationDisplayDate")}));
    // All three details go in, whichever one is chosen as account name, so changing that option
    // does not rename the attempt.
    ids.registration = nameBasedUuid(
        kStatementNamespace,
        joinedName({"attempt", ids.bank, getTagValue(testSettings, "testStartDate"), detail(testSettings, 1),
                    detail(testSettings, 2), detail(testSettings, 3)}));
    ids.statement = nameBasedUuid(kStatementNamespace, joinedName({"statement", ids.registration}));
    return ids;
}

std::optional<int32_t> passMarkOf(std::string_view testSettings) {
    const std::string text = getTagValue(testSettings, "passPercentage");
    if (text.empty()) return std::nullopt;
    // In the same unit as the percentage it is compared with in attemptStatements().
    const int32_t mark = textToHundredths(text);
    if (mark <= 0) return std::nullopt;
    return mark;
}

std::string attemptStatements(const TestState& state, const FinishResult& result,
                              const StatementOptions& options) {
    const std::string_view settings = state.testList;
    const AttemptIds ids = attemptIdsOf(settings, state.bankPath);

    // The account name: the chosen detail, else the first one given, else the
    // attempt itself (a store needs some name).
    std::string name = detail(settings, std::clamp(options.accountDetail, 1, 3));
    for (int n = 1; n <= 3 && name.empty(); ++n)
        name = detail(settings, n);
    const nlohmann::json actor = {
        {"objectType", "Agent"},
        {"account",
         {{"homePage", options.homePage}, {"name", name.empty() ? ids.registration : cp1252ToUtf8(name)}}}};

    const std::string bankActivity = std::string(kBankActivityPrefix) + ids.bank;
    std::string testName = getTagValue(settings, "testName");
    // A name of "0" counts as none, like an empty one; the file name without its extension stands
    // in.
    if (testName.empty() || testName == "0") testName = state.bankPath.stem().string();
    nlohmann::json bankObject = {{"objectType", "Activity"},
                                 {"id", bankActivity},
                                 {"definition",
                                  {{"name", {{"en-US", cp1252ToUtf8(testName)}}},
                                   {"type", "http://adlnet.gov/expapi/activities/assessment"}}}};

    const std::string startStamp = getTagValue(settings, "testStartDate");
    const std::string endStamp = getTagValue(settings, "testEndDate");
    const auto started = compactStampTime(startStamp);
    const auto ended = compactStampTime(endStamp);
    // The end of the test, not the moment of sending: a resend must be the same statement.
    const auto timestamp = isoDateStamp(endStamp);

    const TestTotals& totals = result.totals;
    nlohmann::json attemptResult;
    attemptResult["score"] = scoreOf(totals.score, totals.maximum, totals.minimum, &totals.percentage);
    std::string verb = "completed";
    if (const auto passMark = passMarkOf(settings)) {
        // Reaching the mark exactly is a pass: 5000 against 5000. Without a mark the verb stays
        // "completed" and success is left out.
        const bool passed = totals.percentage.value >= *passMark;
        verb = passed ? "passed" : "failed";
        attemptResult["success"] = passed;
    }
    attemptResult["completion"] = true;
    // Left out unless both stamps can be read.
    if (started && ended) attemptResult["duration"] = isoDuration(*ended - *started);

    nlohmann::json context = {{"registration", ids.registration}, {"platform", "KXX"}};

    nlohmann::json statements = nlohmann::json::array();
    nlohmann::json attempt = {{"id", ids.statement},  {"actor", actor},          {"verb", verbOf(verb)},
                              {"object", bankObject}, {"result", attemptResult}, {"context", context}};
    if (timestamp) attempt["timestamp"] = *timestamp;
    statements.push_back(std::move(attempt));

    for (const ScoredQuestion& question : result.questions) {
        // Questions without answer items get no statement, but the numbering keeps their place, as
        // it comes from index and not from a counter.
        if (!question.hasItems) continue;
        const std::string number = std::to_string(question.index + 1);
        nlohmann::json questionContext = context;
        // array() makes sure parent is a list although it holds one activity; bare braces around a
        // single value can be read as the value itself.
        questionContext["contextActivities"] = {{"parent", nlohmann::json::array({{{"id", bankActivity}}})}};
        questionContext["statement"] = {{"objectType", "StatementRef"}, {"id", ids.statement}};
        nlohmann::json one = {
            {"id", ids.question(question.index)},
            {"actor", actor},
            {"verb", verbOf("answered")},
            {"object",
             {{"objectType", "Activity"},
              {"id", bankActivity + ":question:" + number},
              {"definition",
               {{"name", {{"en-US", "Question " + number}}},
                {"type", "http://adlnet.gov/expapi/activities/cmi.interaction"}}}}},
            {"result", {{"score", scoreOf(question.score, question.maximum, question.minimum, nullptr)}}},
            {"context", questionContext}};
        if (timestamp) one["timestamp"] = *timestamp;
        statements.push_back(std::move(one));
    }
    // Invalid bytes cannot occur (every text went through the cp1252 table),
    // but a dump must never throw across the module's edge.
    return statements.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

OutboxEntry attemptEntry(const TestState& state, const StatementOptions& options) {
    // The registration is worked out here and again inside attemptStatements(); both come from the
    // same state, so entry name and content agree.
    return OutboxEntry{attemptIdsOf(state.testList, state.bankPath).registration,
                       attemptStatements(state, scoreTest(state), options)};
}

} // namespace kx
