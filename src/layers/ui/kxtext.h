// The text layer: a word-wrapped, transparent label positioned and styled
// from its "kxText" block; subtitles follow the Subtitles option.
#pragma once

#include "layers/ui/kxobject.h"

#include <QLabel>
#include <QPointer>

namespace kx {

class kxText : public kxObject {
public:
    kxText(std::string definition, QWidget* owner, QuestionPage& page);
    ~kxText() override;

    void show(int d, std::string_view feedbackId, QWidget* parent);
    // d < 0 draws whatever the depth (the Subtitles option uses -1).
    void draw(int d);
    void release();
    void raiseControls();

    int depth() const { return depth_; }
    bool isSubtitle() const;
    QLabel* label() const { return label_; }

private:
    int depth_;
    QPointer<QLabel> label_;
};

} // namespace kx
