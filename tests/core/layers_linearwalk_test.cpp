// The one-pass page walks give exactly what the repeated search-and-remove
// walks they replace gave, on ordinary pages and on pages built to trip them.
#include "kxutils/markup.h"
#include "layers/pageblocks.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// The walks as first written: search from the start, remove, repeat.
std::string referenceTake(std::string& text, std::string_view tag) {
    // The value has to be read before the entry is removed, because the removal takes the value
    // with it.
    std::string value = kx::getTagValue(text, tag);
    text = kx::removeTagEntry(text, tag);
    return value;
}

// Deletes the leftmost marker of each kind in turn until none is left. Every pass erases at least
// one marker, so the loop ends.
std::string referenceWithoutMarkers(std::string text) {
    constexpr std::string_view open = "<kxLine>", close = "</kxLine>";
    while (text.find(open) != std::string::npos || text.find(close) != std::string::npos) {
        if (auto at = text.find(open); at != std::string::npos) text.erase(at, open.size());
        // The search starts afresh after the erase above, which moves the text and may itself have
        // joined a new marker. "<<kxLine>/kxLine>" becomes "</kxLine>" and is then emptied in the
        // same pass.
        if (auto at = text.find(close); at != std::string::npos) text.erase(at, close.size());
    }
    return text;
}

// Whole tags mixed with halves of tags, blanks and a control character. Halves such as "<kx" and
// "Text>" can meet by chance or after a removal, which makes tags that were not in the page at
// first.
const char* const kPieces[] = {"<kxText>", "</kxText>",   "<kxButton>", "</kxButton>", "<kx",
                               "Text>",    "Button>",     "</kx",       " ",           "\t\r\n",
                               "abc",      "<",           ">",          "<kxLine>",    "</kxLine>",
                               "Line>",    "<kx<kxLine>", "/",          "\x01"};

std::string randomText(std::mt19937& random, int pieces) {
    std::string text;
    // Both ends of this distribution are included, hence the - 1 to stay inside the array.
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    for (int i = 0; i < pieces; ++i)
        text += kPieces[pick(random)];
    return text;
}

// Takes blocks from a plain string and compares both the value and the remaining text after each
// take. In "<kx<kxText>a</kxText>Text>joined</kxText>" removing the first block joins a new
// opening tag, so the second take must find "joined".
TEST(LinearWalk, TakingBlocksMatchesSearchAndRemove) {
    std::vector<std::string> pages = {
        "",
        "<kxText>a</kxText>",
        "  <kxText>one</kxText>  mid  <kxText>two</kxText>  ",
        "</kxText> stray close first <kxText>x</kxText><kxText>y</kxText>",
        "<kxText>no close",
        "<kx<kxText>a</kxText>Text>joined</kxText>",
        "\t<kxButton>b</kxButton>\n<kxText>t</kxText> \x01",
    };
    // A fixed seed repeats the same pages on each run of a build, so a failure can be reproduced.
    std::mt19937 random(12);
    for (int i = 0; i < 3000; ++i)
        pages.push_back(randomText(random, 1 + i % 40));
    for (const std::string& page : pages) {
        std::string walked = page, reference = page;
        // More takes than many pages have blocks, so taking from a page that has run out is
        // compared too.
        for (std::string_view tag : {"kxButton", "kxText", "kxButton", "kxText", "kxText", "kxText"}) {
            ASSERT_EQ(kx::takeFirstBlock(walked, tag), referenceTake(reference, tag)) << page;
            ASSERT_EQ(walked, reference) << page;
        }
    }
}

// Here one BlockWalk serves all takes from a page, so whatever it remembers between calls is
// tested as well. A block taken earlier must not hide a tag that its removal has just formed.
TEST(LinearWalk, AWholePageWalkMatchesSearchAndRemove) {
    std::vector<std::string> pages = {
        "<kxButton>b</kxButton> <kxText>t1</kxText><kxButton>c</kxButton>\t<kxText>t2</kxText>",
        "<kx<kxText>a</kxText>Text>joined</kxText><kxText>z</kxText>",
        "<kxText>a</kxText></kx<kxText>b</kxText>Text><kxText>c</kxText>",
        "</kxText><kxText>a</kxText><kxText>b</kxText>",
    };
    std::mt19937 random(5);
    for (int i = 0; i < 4000; ++i)
        pages.push_back(randomText(random, 1 + i % 60));
    // The tags come in runs and then return to kxButton and kxText, so a walk must also cope with
    // going back to a kind it has already searched.
    const std::string_view walk[] = {"kxButton", "kxButton", "kxButton", "kxText", "kxText",
                                     "kxText",   "kxText",   "kxButton", "kxText"};
    for (const std::string& page : pages) {
        kx::BlockWalk walked(page);
        std::string reference = page;
        for (std::string_view tag : walk) {
            ASSERT_EQ(kx::takeFirstBlock(walked, tag), referenceTake(reference, tag)) << page;
            // Comparing the text after each take pins a difference to the step that caused it,
            // before later takes build on it.
            ASSERT_EQ(walked.text(), reference) << page;
        }
    }
}

TEST(LinearWalk, LineMarkerRemovalMatchesSearchAndRemove) {
    // In the nested text each deletion closes up another marker: first "<kxLine>" forms, then
    // "</kxLine>", and only "nested" is left.
    std::vector<std::string> texts = {"", "<kxLine>Hello</kxLine><kxLine>world</kxLine>",
                                      "<kx<kxLine>Line>nested</kx</kxLine>Line>", "<<kxLine>/kxLine>",
                                      "</kxLine></kxLine>x<kxLine>"};
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i)
        texts.push_back(randomText(random, 1 + i % 40));
    for (const std::string& text : texts)
        ASSERT_EQ(kx::withoutLineMarkers(text), referenceWithoutMarkers(text)) << text;
}

} // namespace
