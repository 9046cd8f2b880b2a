// The layer base: a plain object holding its definition (the block's tagged
// text) and owning the controls it creates lazily and frees on release.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <string_view>

namespace kx {

class QuestionPage;

// While one lives, the controls released in its window gather under one
// hidden holder, which leaves the window (and is deleted) with all of them
// when it ends: the window's focus chain is then put right once, not once per
// control, which took the most time of clearing a page of many controls.
class ReleaseBatch {
public:
    explicit ReleaseBatch(QWidget* window);
    ~ReleaseBatch();
    ReleaseBatch(const ReleaseBatch&) = delete;
    ReleaseBatch& operator=(const ReleaseBatch&) = delete;

    // Takes control into the batch's holder; false when no batch gathers
    // controls of its window.
    static bool take(QWidget* control);

private:
    QPointer<QWidget> holder_;
    ReleaseBatch* outer_ = nullptr;
};

// Frees a layer's control: hidden at once, deleted once control returns to
// the event loop (a control may be released from inside its own event).
template <class Control> void releaseControl(QPointer<Control>& control) {
    if (!control) return;
    control->hide();
    if (!ReleaseBatch::take(control)) {
        control->setParent(nullptr);
        control->deleteLater();
    }
    control = nullptr;
}

class kxObject {
public:
    kxObject(std::string definition, QWidget* owner, QuestionPage& page);
    virtual ~kxObject();
    kxObject(const kxObject&) = delete;
    kxObject& operator=(const kxObject&) = delete;

    const std::string& definition() const { return definition_; }
    QWidget* owner() const { return owner_; }
    QuestionPage& page() const { return page_; }

    // The "feedback" entry: "0" for the page, else a feedback panel's id.
    std::string feedbackId() const;
    // Forgets the panel the layer was last shown on (its panel was hidden).
    void unplace() { placed_ = false; }
    bool placed() const { return placed_ && owner_; }

protected:
    // The depth and feedback rule of show: the layer takes parent as owner
    // only when its "feedback" entry equals feedbackId, and acts only in the
    // pass of its own depth (or for any negative d).
    bool acceptShow(int d, int depth, std::string_view feedbackId, QWidget* parent);

    int readInt(std::string_view tag, int def) const;
    std::string readText(std::string_view tag) const;
    std::string resolve(std::string_view tag) const;

    std::string definition_;
    QPointer<QWidget> owner_;
    QuestionPage& page_;

private:
    bool placed_ = false;
};

} // namespace kx
