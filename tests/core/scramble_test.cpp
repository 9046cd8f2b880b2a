/*
 * Checks a position-keyed substitution cipher from its tables up to whole scrambled blocks. The
 * first tests prove the tables are permutations of one alphabet, which the inversion tests of
 * substituteEncode and substituteDecode rest on. The block tests then add a head of
 * kScrambleOverhead characters in front of the content and run over kinds 0 to 6, with a seed
 * choosing the variant. Fixed seeds make failures repeatable. The last tests pin the written
 * format by hash and hold the piecewise Scrambler to the same bytes as the one-call form.
 */
#include "kxutils/markup.h"
#include "kxutils/scramble.h"
#include "kxutils/scrambletables.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <set>
#include <string>

namespace {

using namespace kx;
namespace data = kx::scramble_data;

// The same n and seed give the same bytes on each run. Zero bytes appear only on request, so the
// default output also suits text that must not contain them.
std::string randomBytes(size_t n, uint32_t seed, bool allowZero = false) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> pick(allowZero ? 0 : 1, 255);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(pick(gen));
    return s;
}

// Every byte value 1..255 at least once, then random bytes, line breaks and tabs.
std::string mixedContent() {
    std::string s;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int b = 1; b < 256; ++b)
        s += static_cast<char>(b);
    s += "\r\n<bank>\tline two</bank>\r\n";
    s += randomBytes(3000, 7);
    return s;
}

TEST(ScrambleData, AlphabetTablesAndKeysHaveTheirForms) {
    const std::string alphabet = data::kPlainAlphabet;
    ASSERT_EQ(alphabet.size(), 94u);
    EXPECT_EQ(std::set<char>(alphabet.begin(), alphabet.end()).size(), 94u);
    EXPECT_NE(alphabet.find(' '), std::string::npos);
    // The range 32 to 126 holds 95 characters and the alphabet has 94 distinct ones, so exactly
    // one printable character is left out and passes through the cipher unchanged.
    for (char c : alphabet)
        EXPECT_TRUE(c >= 32 && c < 127) << int(c);

    const std::string sorted = [&] {
        std::string s = alphabet;
        std::sort(s.begin(), s.end());
        return s;
    }();
    for (int t = 0; t < data::kTableCount; ++t) {
        std::string table = data::kTables[t];
        std::sort(table.begin(), table.end());
        // Equal after sorting means each table holds the same characters as the alphabet, once
        // each. A repeated or missing character would make two inputs encode alike, and decoding
        // could not tell them apart.
        EXPECT_EQ(table, sorted) << "table " << t;
    }
    for (int k = 0; k < data::kKeyCount; ++k) {
        const std::string key = data::kStoredKeys[k];
        EXPECT_GE(key.size(), 90u);
        EXPECT_LE(key.size(), 230u);
        EXPECT_EQ(key.find_first_not_of(alphabet), std::string::npos) << "key " << k;
    }
    EXPECT_EQ(std::string(data::kDerivationKey).size(), 114u);
    EXPECT_EQ(std::string(data::kMarker).size(), size_t(kMarkerLength));
    EXPECT_EQ(std::string(data::kMarker).find_first_not_of(alphabet), std::string::npos);
}

TEST(Substitute, DecodeInvertsEncodeAndLeavesForeignBytes) {
    initScrambleTables();
    initScrambleTables(); // repeated calls must not derive the keys again
    const std::string text = randomBytes(5000, 1, true);
    // The shortest possible key, a stored one, and one holding bytes outside the alphabet, which
    // must still encode reversibly.
    const std::string keys[] = {"k", data::kStoredKeys[3], std::string("\t\x80 key with outsiders\xff")};
    for (const std::string& key : keys) {
        const std::string coded = substituteEncode(text, key);
        ASSERT_EQ(coded.size(), text.size());
        EXPECT_EQ(substituteDecode(coded, key), text);
        EXPECT_NE(coded, text);
        const std::string alphabet = data::kPlainAlphabet;
        for (size_t i = 0; i < text.size(); ++i) {
            // Bytes outside the alphabet must stay as they are, and those inside must map to
            // another alphabet character or to themselves. Decoding relies on this to tell from
            // the coded byte alone whether it was substituted.
            if (alphabet.find(text[i]) == std::string::npos)
                ASSERT_EQ(coded[i], text[i]) << "position " << i;
            else
                ASSERT_NE(alphabet.find(coded[i]), std::string::npos);
        }
        // The key position depends only on the character position.
        EXPECT_EQ(substituteDecode(coded.substr(0, 777), key), text.substr(0, 777));
    }
}

TEST(Substitute, EmptyKeyOrTextChangesNothing) {
    EXPECT_EQ(substituteEncode("abc", ""), "abc");
    EXPECT_EQ(substituteDecode("abc", ""), "abc");
    EXPECT_EQ(substituteEncode("", "key"), "");
}

class ScrambleKind : public testing::TestWithParam<int> {};

TEST_P(ScrambleKind, RoundTripsEveryByteValue) {
    const int kind = GetParam();
    const std::string plain = mixedContent();
    const std::string block = scrambleText(plain, kind);
    ASSERT_EQ(block.size(), plain.size() + kScrambleOverhead);
    EXPECT_EQ(block.find(data::kMarker), std::string::npos);
    EXPECT_EQ(unscrambleText(block, kind), plain);
}

TEST_P(ScrambleKind, EveryVariantIsRecognised) {
    const int kind = GetParam();
    std::set<std::string> heads;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        const std::string block = scrambleTextWithSeed("<a>1</a>", kind, seed);
        // The head begins with the enciphered marker, so the distinct prefixes count the keys in
        // use. Forty seeds must reach all of them.
        heads.insert(block.substr(0, kMarkerLength));
        ASSERT_EQ(unscrambleText(block, kind), "<a>1</a>") << "seed " << seed;
    }
    EXPECT_EQ(heads.size(), 5u); // the marker enciphered under each of the five keys
}

TEST_P(ScrambleKind, EmptyContentGivesBareBlock) {
    const std::string block = scrambleText("", GetParam());
    EXPECT_EQ(block.size(), 317u);
    EXPECT_EQ(unscrambleText(block, GetParam()), "");
}

// Range leaves out its upper end, so the kinds run from 0 to 6.
INSTANTIATE_TEST_SUITE_P(AllKinds, ScrambleKind, testing::Range(0, 7));

TEST(Scramble, WrongKindReadsGarbage) {
    const std::string plain = "<fileHeader>bank</fileHeader><testList>x</testList>";
    for (int writtenAs = 0; writtenAs < 7; ++writtenAs) {
        for (int readAs = 0; readAs < 7; ++readAs) {
            if (readAs == writtenAs) continue;
            const std::string text = unscrambleText(scrambleTextWithSeed(plain, writtenAs, 99), readAs);
            EXPECT_EQ(text.size(), plain.size());
            // The length survives a wrong kind, so only the unreadable tags reveal the mismatch.
            EXPECT_EQ(getTagValue(text, "fileHeader"), "") << writtenAs << " read as " << readAs;
        }
    }
}

TEST(Scramble, ShortOrTruncatedDataDoesNotFail) {
    const std::string plain = mixedContent();
    const std::string block = scrambleTextWithSeed(plain, 3, 5);
    EXPECT_EQ(unscrambleText("", 3), "");
    EXPECT_EQ(unscrambleText(block.substr(0, 10), 3), "");
    EXPECT_EQ(unscrambleText(block.substr(0, 317), 3), "");
    // The head takes 317 of the 500 characters, which leaves 500 - 317 = 183 of content. A cut
    // block still yields everything before the cut.
    EXPECT_EQ(unscrambleText(block.substr(0, 500), 3), plain.substr(0, 183));
    EXPECT_EQ(unscrambleText(std::string(2000, 'q'), 3).size(), 2000u - 317u);
}

TEST(Scramble, SameSecondGivesSameFillerAndVariant) {
    EXPECT_EQ(scrambleTextWithSeed("abc", 4, 12345), scrambleTextWithSeed("abc", 4, 12345));
    EXPECT_NE(scrambleTextWithSeed("abc", 4, 12345), scrambleTextWithSeed("abc", 4, 12346));
    std::string first, second;
    std::time_t before, after;
    // scrambleText takes no seed, and its output is only expected to repeat within one second. If
    // the clock ticked between the two readings, the pair is made again.
    do {
        before = std::time(nullptr);
        first = scrambleText("same second", 3);
        second = scrambleText("same second", 3);
        after = std::time(nullptr);
    } while (before != after);
    EXPECT_EQ(first, second);
}

TEST(Scramble, KindOutsideRangeIsKindZero) {
    EXPECT_EQ(scrambleTextWithSeed("x", -1, 8), scrambleTextWithSeed("x", 0, 8));
    EXPECT_EQ(scrambleTextWithSeed("x", 7, 8), scrambleTextWithSeed("x", 0, 8));
    EXPECT_EQ(unscrambleText(scrambleTextWithSeed("x", 0, 8), 42), "x");
}

// The scrambled form is a file format: banks and results written by other
// builds must keep reading. These blocks (1500 bytes, past both key lengths)
// were written by the two-pass form of the cipher.
TEST(Scramble, BlocksStayByteForByteAsWritten) {
    const auto fnv = [](const std::string& bytes) {
        uint64_t hash = 14695981039346656037ull;
        // Bytes are read as unsigned char, since a negative char would sign-extend and change the
        // 64-bit FNV-1a hash.
        for (unsigned char c : bytes)
            hash = (hash ^ c) * 1099511628211ull;
        return hash;
    };
    std::string plain;
    // As 7 is odd, any 256 successive steps give every byte value once, zero included (i = 219
    // gives 1536, which is 6 * 256).
    for (int i = 0; i < 1500; ++i)
        plain += static_cast<char>(i * 7 + 3);
    // Indexed by kind. Each hash covers head and content together, so a change to the filler, the
    // key choice or the cipher shows here.
    const uint64_t expected[] = {0x66db2a36023e83e9ull, 0x17971f84717b926bull, 0x851eca8ec911f528ull,
                                 0xedd6a2585c182f79ull, 0xe2a515896f73c2e9ull, 0x6b445e436a7c6f18ull,
                                 0xb7cbb70b7b5a47e1ull};
    for (int kind = 0; kind < 7; ++kind) {
        const std::string block = scrambleTextWithSeed(plain, kind, 20261215u + uint32_t(kind));
        EXPECT_EQ(block.size(), 1817u);
        EXPECT_EQ(fnv(block), expected[kind]) << "kind " << kind;
        EXPECT_EQ(unscrambleText(block, kind), plain) << "kind " << kind;
    }
}

TEST(Scrambler, PiecesInAnyOrderMakeTheWholeBlock) {
    const std::string plain = mixedContent() + randomBytes(5000, 11);
    for (const size_t piece :
         {size_t(1), size_t(299), size_t(300), size_t(317), size_t(1000), plain.size()}) {
        const kx::Scrambler scrambler(4, 777);
        std::string block(kScrambleOverhead + plain.size(), '\0');
        // The head must be exactly kScrambleOverhead long, otherwise replace would shift the
        // content area and the offsets below would miss it.
        block.replace(0, kScrambleOverhead, scrambler.head());
        // Back to front: each piece stands on its own.
        for (size_t at = (plain.size() - 1) / piece * piece;; at -= piece) {
            // The piece at the end comes first and may be short: the 8281 bytes in pieces of 1000
            // start at 8000 with 281 left.
            const size_t n = std::min(piece, plain.size() - at);
            // The last argument is the position within the content, not the block, because the key
            // position follows from it.
            scrambler.encode(plain.data() + at, block.data() + kScrambleOverhead + at, n, at);
            // at is unsigned, so subtracting past zero would wrap to a huge offset. The loop
            // therefore leaves here, not through a condition.
            if (at == 0) break;
        }
        EXPECT_EQ(block, scrambleTextWithSeed(plain, 4, 777)) << "pieces of " << piece;
    }
}

} // namespace
