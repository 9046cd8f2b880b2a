#include "layers/ui/kxbackground.h"

#include "layers/backgroundlayout.h"
#include "layers/ui/questionpage.h"

#include <QPainter>

namespace kx {

kxBackground::kxBackground(QWidget* owner, QuestionPage& page) : kxObject(kDefaultDefinition, owner, page) {}

void kxBackground::prepare(int areaWidth, int areaHeight) {
    areaWidth_ = areaWidth;
    areaHeight_ = areaHeight;
    position_ = readInt("bgPosition", 0);
    const std::string file = readText("bgFilePathAbs");
    hasPicture_ = file != "0";
    // Resolved like every other media reference: a path as written would
    // point outside the work folder.
    picture_ = hasPicture_ ? page_.picture(resolve("bgFilePathAbs")) : QPixmap();
}

void kxBackground::paint(QPainter& painter) const {
    if (!hasPicture_) return;
    const PageScale& scale = page_.scale();
    painter.save();
    if (!scale.actualSize()) {
        // Laid out in page pixels, drawn at the page's scale.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(scale.factor(), scale.factor());
    }
    for (const Point& at :
         backgroundOrigins(position_, areaWidth_, areaHeight_, picture_.width(), picture_.height()))
        painter.drawPixmap(at.x, at.y, picture_);
    painter.restore();
}

void kxBackground::release() {
    picture_ = QPixmap();
    hasPicture_ = false;
}

} // namespace kx
