// The background layer: one picture painted on the page area behind every
// other layer, in a corner, centred or tiled.
#pragma once

#include "layers/ui/kxobject.h"

#include <QPixmap>

class QPainter;

namespace kx {

class kxBackground : public kxObject {
public:
    static constexpr const char* kDefaultDefinition =
        "<bgFilePathAbs>0</bgFilePathAbs><bgFilePathRel></bgFilePathRel><bgPosition>0</bgPosition>";

    kxBackground(QWidget* owner, QuestionPage& page);

    void setDefinition(std::string definition) { definition_ = std::move(definition); }
    // areaWidth x areaHeight is the page area (the window's client area less
    // the control panel), in page pixels.
    void prepare(int areaWidth, int areaHeight);
    void paint(QPainter& painter) const;
    void release();

    bool hasPicture() const { return hasPicture_; }
    const QPixmap& picture() const { return picture_; }

private:
    QPixmap picture_;
    bool hasPicture_ = false;
    int position_ = 0;
    int areaWidth_ = 0, areaHeight_ = 0;
};

} // namespace kx
