// Walking the layer blocks of a question file: blocks of one kind are taken
// one at a time from the front of a private copy, so file order is creation
// order.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// Value of the first entry called tag, which is removed from text.
std::string takeFirstBlock(std::string& text, std::string_view tag);

// The same walk over a whole page: blocks taken kind after kind, each kind
// until it runs out. Every take gives exactly what takeFirstBlock would, but
// the page is neither searched from its start nor moved for each block, so a
// walk costs a few passes over the page however large it is.
class BlockWalk {
public:
    explicit BlockWalk(std::string page);
    std::string take(std::string_view tag);
    // What is left of the page.
    std::string text() const;

private:
    size_t find(std::string_view pattern, size_t from) const; // in head_ + the tail
    void rebase();

    std::string source_;
    size_t pos_ = 0, end_ = 0; // the tail: source_[pos_, end_)
    std::string head_;         // the kept text before the last removed block
    std::string tag_;          // the kind being walked
    size_t from_ = 0;          // no entry of tag_ starts before this
    bool strayClose_ = false;  // a close tag of tag_ lies before every entry
};
inline std::string takeFirstBlock(BlockWalk& walk, std::string_view tag) {
    return walk.take(tag);
}

// The page without its answer-carrying blocks ("kxButton", then "kxField",
// then "kxDrag"; up to 60 of each, a value shorter than 5 characters ends a
// kind), ready for the layers' answer records to be appended.
std::string withoutAnswerBlocks(std::string page);

// "kxString" with every "<kxLine>" and "</kxLine>" marker deleted.
std::string withoutLineMarkers(std::string text);

// True for a "PictureName" that makes a picture the start button of the last
// pre-test page ("starttest" after filtering, in any letter case).
bool isStartTestName(std::string_view pictureName);

// "questionFile" followed by the page index in decimal.
std::string questionFileTag(int page);

} // namespace kx
