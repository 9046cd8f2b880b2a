#include "layers/pageblocks.h"

#include "kxutils/filters.h"
#include "kxutils/markup.h"

#include <algorithm>
#include <utility>

namespace kx {

namespace {

bool isControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

// getTagValue followed by removeTagEntry, done in place: the searches stop at
// the entry and the rest of the page is moved once, never copied, so walking
// a page's blocks costs a few passes over it however large it is.
std::string takeFirstBlock(std::string& text, std::string_view tag) {
    const std::string open = "<" + std::string(tag) + ">";
    const std::string close = "</" + std::string(tag) + ">";
    const size_t at = text.find(open);
    if (at == std::string::npos) return {};
    const size_t start = at + open.size();
    // The value ends at the first close tag of the whole text, even one before the entry.
    const size_t firstClose = text.find(close);
    if (firstClose == std::string::npos) return {};
    std::string value = firstClose < start ? std::string() : text.substr(start, firstClose - start);
    const size_t end = firstClose >= start ? firstClose : text.find(close, start);
    if (end == std::string::npos) return value;

    // What is left: the text before the entry and the text after it, each trimmed, joined.
    size_t headBegin = 0, headEnd = at;
    while (headBegin < headEnd && isControl(text[headBegin]))
        ++headBegin;
    while (headEnd > headBegin && isControl(text[headEnd - 1]))
        --headEnd;
    size_t tailBegin = end + close.size(), tailEnd = text.size();
    while (tailBegin < tailEnd && isControl(text[tailBegin]))
        ++tailBegin;
    while (tailEnd > tailBegin && isControl(text[tailEnd - 1]))
        --tailEnd;
    text.erase(tailEnd);
    text.erase(headEnd, tailBegin - headEnd);
    text.erase(0, headBegin);
    return value;
}

BlockWalk::BlockWalk(std::string page) : source_(std::move(page)), end_(source_.size()) {}

std::string BlockWalk::text() const {
    return head_ + source_.substr(pos_, end_ - pos_);
}

// The text as one piece again, when the walk turns to another kind.
void BlockWalk::rebase() {
    if (head_.empty()) return;
    // The kept text came from the page before pos_, so it fits back there: the
    // rest of the page is never moved.
    pos_ -= head_.size();
    source_.replace(pos_, head_.size(), head_);
    head_.clear();
}

size_t BlockWalk::find(std::string_view pattern, size_t from) const {
    const std::string_view tail(source_.data() + pos_, end_ - pos_);
    const size_t headSize = head_.size();
    if (from < headSize) {
        if (const size_t at = head_.find(pattern, from); at != std::string::npos) return at;
        // One that begins in the kept text and ends in the tail.
        const size_t bridgeStart =
            std::max(from, headSize >= pattern.size() ? headSize - pattern.size() + 1 : 0);
        const std::string bridge =
            head_.substr(bridgeStart) + std::string(tail.substr(0, pattern.size() - 1));
        if (const size_t at = bridge.find(pattern); at != std::string::npos) return bridgeStart + at;
        from = headSize;
    }
    const size_t at = tail.find(pattern, from - headSize);
    return at == std::string_view::npos ? std::string::npos : headSize + at;
}

std::string BlockWalk::take(std::string_view tag) {
    if (tag != tag_) {
        rebase();
        tag_ = std::string(tag);
        from_ = 0;
        strayClose_ = false;
    }
    const std::string open = "<" + tag_ + ">";
    const std::string close = "</" + tag_ + ">";
    const size_t at = find(open, from_);
    if (at == std::string::npos) return {};
    const size_t start = at + open.size();
    // As getTagValue: the value ends at the first close tag of the whole text.
    // Nothing before from_ holds one unless a stray close was seen.
    size_t end = std::string::npos;
    std::string value;
    if (!strayClose_) {
        const size_t firstClose = find(close, from_);
        if (firstClose == std::string::npos) return {};
        if (firstClose < start) {
            strayClose_ = true;
        } else {
            end = firstClose;
        }
    }
    if (end == std::string::npos) end = find(close, start);
    if (end == std::string::npos) return {};
    const size_t headSize = head_.size();
    // start and everything after it lie in the tail: no entry starts inside the kept text.
    if (!strayClose_) value = source_.substr(pos_ + (start - headSize), end - start);

    // As removeTagEntry: the text before the entry and after it, each trimmed, joined.
    const size_t after = end + close.size();
    if (at <= headSize) {
        head_.resize(at);
    } else {
        // One buffer for the whole walk: the kept text never outgrows the page.
        if (head_.capacity() < source_.size()) head_.reserve(source_.size());
        head_.append(source_, pos_, at - headSize);
    }
    pos_ += after - headSize;
    size_t headEnd = head_.size();
    while (headEnd > 0 && isControl(head_[headEnd - 1]))
        --headEnd;
    head_.resize(headEnd);
    size_t headBegin = 0;
    while (headBegin < head_.size() && isControl(head_[headBegin]))
        ++headBegin;
    head_.erase(0, headBegin);
    while (pos_ < end_ && isControl(source_[pos_]))
        ++pos_;
    while (end_ > pos_ && isControl(source_[end_ - 1]))
        --end_;
    // The kept text holds no entry and, unless stray, no close tag: the next
    // search starts where a tag could straddle the join.
    const size_t longest = close.size() - 1;
    from_ = head_.size() > longest ? head_.size() - longest : 0;
    return value;
}

std::string withoutAnswerBlocks(std::string page) {
    BlockWalk walk(std::move(page));
    for (std::string_view tag : {"kxButton", "kxField", "kxDrag"}) {
        for (int i = 0; i < 60; ++i) {
            // The short block is removed too: left in place it would end the
            // next build's loop before the appended records.
            if (walk.take(tag).size() < 5) break;
        }
    }
    return walk.text();
}

std::string withoutLineMarkers(std::string text) {
    // Deleting one marker can join the text around it into another, which goes
    // too. The two markers cannot overlap each other, so deleting them in any
    // order ends in the same text: one pass that deletes a marker as soon as
    // the kept text ends with one gives it.
    constexpr std::string_view open = "<kxLine>", close = "</kxLine>";
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        text[kept++] = text[i];
        if (text[kept - 1] != '>') continue;
        const std::string_view done(text.data(), kept);
        if (done.ends_with(open))
            kept -= open.size();
        else if (done.ends_with(close))
            kept -= close.size();
    }
    text.resize(kept);
    return text;
}

bool isStartTestName(std::string_view pictureName) {
    std::string name = keepPrintable(pictureName);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c); });
    return name == "starttest";
}

std::string questionFileTag(int page) {
    return "questionFile" + std::to_string(page);
}

} // namespace kx
