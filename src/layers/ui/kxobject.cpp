#include "layers/ui/kxobject.h"

#include "kxutils/markup.h"
#include "layers/ui/questionpage.h"

namespace kx {

kxObject::kxObject(std::string definition, QWidget* owner, QuestionPage& page)
    : definition_(std::move(definition)), owner_(owner), page_(page) {}

kxObject::~kxObject() = default;

std::string kxObject::feedbackId() const {
    return getTagValue(definition_, "feedback");
}

bool kxObject::acceptShow(int d, int depth, std::string_view feedbackId, QWidget* parent) {
    if (getTagValue(definition_, "feedback") != feedbackId) return false;
    owner_ = parent;
    placed_ = true;
    return d < 0 || d == depth;
}

int kxObject::readInt(std::string_view tag, int def) const {
    return getTagInt(definition_, tag, def);
}

std::string kxObject::readText(std::string_view tag) const {
    return getTagValue(definition_, tag);
}

std::string kxObject::resolve(std::string_view tag) const {
    return page_.resolveMediaPath(getTagValue(definition_, tag));
}

} // namespace kx
