/*
 * Lets controls released together leave their window as one, and gives layers their reading of
 * tagged entries and the test of whether a show call is theirs. A batch is current while it lives
 * and take() moves controls into the current one, so nested batches must end in reverse order.
 */
#include "layers/ui/kxobject.h"

#include "kxutils/markup.h"
#include "layers/ui/questionpage.h"

namespace kx {

namespace {
ReleaseBatch* currentBatch = nullptr; // the window thread's innermost batch
}

ReleaseBatch::ReleaseBatch(QWidget* window) : outer_(currentBatch) {
    if (!window) return;
    holder_ = new QWidget(window->window());
    holder_->setObjectName(QStringLiteral("releasedControls"));
    holder_->hide();
    currentBatch = this;
}

ReleaseBatch::~ReleaseBatch() {
    if (currentBatch == this) currentBatch = outer_;
    if (!holder_) return;
    holder_->setParent(nullptr);
    holder_->deleteLater(); // with every control it took
}

bool ReleaseBatch::take(QWidget* control) {
    ReleaseBatch* batch = currentBatch;
    // The holder is already gone if its window was deleted first. On false the control is
    // untouched, and releaseControl() frees it alone.
    if (!batch || !batch->holder_ || !control || control->window() != batch->holder_->window()) return false;
    control->setParent(batch->holder_);
    return true;
}

kxObject::kxObject(std::string definition, QWidget* owner, QuestionPage& page)
    : definition_(std::move(definition)), owner_(owner), page_(page) {}

kxObject::~kxObject() = default;

std::string kxObject::feedbackId() const {
    return getTagValue(definition_, "feedback");
}

// Owner and placement change even when the depth does not match: with d 3 and depth 6 the result
// is false, yet the layer now belongs to parent.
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
