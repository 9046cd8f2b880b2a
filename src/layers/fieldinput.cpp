#include "layers/fieldinput.h"

namespace kx {

namespace {

constexpr std::string_view kDecimalCharacters = "-0123456789.";
constexpr std::string_view kWholeCharacters = "-0123456789";
// No angle brackets and no quotation marks: a typed answer can never disturb
// the tagged text it is stored in. "\xA3" is the pound sign.
constexpr std::string_view kTextCharacters =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ !\xA3$%&*()-+=][}{;:'@#~|/?.,";

} // namespace

std::string_view allowedFieldCharacters(int editRestriction) {
    switch (editRestriction) {
    case kFieldDecimal:
        return kDecimalCharacters;
    case kFieldWhole:
        return kWholeCharacters;
    default:
        return kTextCharacters;
    }
}

TypedCharacter judgeTypedCharacter(int editRestriction, std::string_view text, size_t caret, char c) {
    if (c == '\0' || allowedFieldCharacters(editRestriction).find(c) == std::string_view::npos)
        return TypedCharacter::Dropped;
    const bool numeric = editRestriction == kFieldDecimal || editRestriction == kFieldWhole;
    if (editRestriction == kFieldDecimal && c == '.' && text.find('.') != std::string_view::npos)
        return TypedCharacter::Refused;
    if (numeric && c == '-' && (caret != 0 || text.find('-') != std::string_view::npos))
        return TypedCharacter::Refused;
    return TypedCharacter::Accepted;
}

} // namespace kx
