// Walking the layer blocks of a question file: blocks of one kind are taken
// one at a time from the front of a private copy, so file order is creation
// order.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// Value of the first entry called tag, which is removed from text.
std::string takeFirstBlock(std::string& text, std::string_view tag);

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
