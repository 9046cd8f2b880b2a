// Literal data of the scrambled container (see scrambletables.cpp).
#pragma once

namespace kx::scramble_data {

inline constexpr int kAlphabetSize = 94;
inline constexpr int kFillerAlphabetSize = 92;
inline constexpr int kTableCount = 95; // table 0 serves key characters outside the alphabet
inline constexpr int kVariants = 5;
inline constexpr int kKinds = 7;
inline constexpr int kKeyCount = kVariants * kKinds;
inline constexpr int kDerivedKinds = 5; // kinds 0..4 are stored underived
inline constexpr const char* kMarker = "kx5676fgverfile01";

extern const char* const kPlainAlphabet;
extern const char* const kDerivationKey;
extern const char* const kTables[kTableCount];
extern const char* const kStoredKeys[kKeyCount];

} // namespace kx::scramble_data
