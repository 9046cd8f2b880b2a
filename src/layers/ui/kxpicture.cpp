#include "layers/ui/kxpicture.h"

#include "kxutils/filters.h"
#include "kxutils/markup.h"
#include "layers/pageblocks.h"
#include "layers/ui/answeraccess.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"
#include "layers/ui/screenscale.h"

#include <QMouseEvent>
#include <filesystem>

namespace kx {
namespace {

bool usableFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec) &&
           mediaFileLooksValid(path);
}

} // namespace

kxPicture::kxPicture(std::string definition, QWidget* owner, QuestionPage& page)
    : kxObject(std::move(definition), owner, page), depth_(readInt("PictureLayer", 6)) {}

kxPicture::~kxPicture() {
    release();
}

bool kxPicture::isStartTest() const {
    // Only a start picture that shows can be clicked; without it the page
    // offers the Start Test button instead.
    return picture_ && isStartTestName(readText("PictureName"));
}

void kxPicture::show(int d, std::string_view feedbackId, QWidget* parent) {
    if (!acceptShow(d, depth_, feedbackId, parent) || !owner_) return;

    const std::string sound = resolve("picAudioAbs");
    sound_ = usableFile(sound) ? sound : std::string("0");

    // Without its main picture the layer shows nothing at all.
    if (!placeControl(picture_, resolve("picFilePathAbs"))) return;
    // Its name is what screen readers say of it; without one (or with the
    // start marker, which says nothing of the picture) it is decoration.
    // The start picture is named as the button it stands for.
    const std::string name = readText("PictureName");
    if (!isStartTestName(name)) picture_->setAccessibleName(givenName(name));
    placeControl(overPicture_, resolve("picOverFilePathAbs"));
    placeControl(downPicture_, resolve("picDownFilePathAbs"));
    if (overPicture_) overPicture_->hide();
    if (downPicture_) downPicture_->hide();
}

PictureBox* kxPicture::placeControl(QPointer<PictureBox>& control, const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return nullptr;
    if (!control) {
        const QPixmap pixmap = page_.picture(path);
        if (pixmap.isNull()) return nullptr; // unreadable: the control stays absent
        control = new PictureBox(owner_);
        control->setPixmap(pixmap);
        connectEvents(control);
    }
    const int position = readInt("picPosition", 0);
    int width = readInt("PictureWidth", 20), height = readInt("PictureHeight", 20);
    if (position == 1) {
        width = control->pixmap().width();
        height = control->pixmap().height();
        if (control == picture_) {
            definition_ = setTagValue(definition_, "PictureWidth", std::to_string(width));
            definition_ = setTagValue(definition_, "PictureHeight", std::to_string(height));
        }
    }
    control->setFit(position == 2                    ? PictureBox::Fit::Stretch
                    : position <= 1 && position >= 0 ? PictureBox::Fit::TopLeft
                                                     : PictureBox::Fit::Centre);
    control->setScale(page_.scale().factor());
    control->setGeometry(
        onScreen(page_.scale(), readInt("PictureLeft", 0), readInt("PictureTop", 0), width, height));
    control->show();
    control->raise();
    return control;
}

void kxPicture::connectEvents(PictureBox* control) {
    control->setMouseTracking(true);
    control->onMove = [this](QMouseEvent*) {
        if (overPicture_) overPicture_->show();
    };
    control->onPress = [this](QMouseEvent*) {
        if (downPicture_) downPicture_->show();
    };
    control->onRelease = [this](QMouseEvent*, bool inside) {
        if (downPicture_) downPicture_->hide();
        if (inside) clicked();
    };
}

void kxPicture::clicked() {
    if (sound_ != "0") page_.host().playSoundFile(sound_);
    if (isPreTest(page_.host().runState()) && isStartTest()) {
        // The focus leaves quietly: hiding the focused picture would pass it
        // to the panel, and a screen reader would say "Help" before the first
        // question.
        for (PictureBox* control : {picture_.data(), overPicture_.data(), downPicture_.data()}) {
            if (!control) continue;
            if (control->hasFocus()) control->clearFocus();
            control->hide();
        }
        page_.host().requestStartTest();
    }
}

void kxPicture::hideHover() {
    if (overPicture_) overPicture_->hide();
}

void kxPicture::raiseControls() {
    for (PictureBox* control : {picture_.data(), overPicture_.data(), downPicture_.data()})
        if (control) control->raise();
}

void kxPicture::release() {
    // The picture lingers until the event loop deletes it; its press must
    // not reach this layer meanwhile.
    if (picture_) picture_->access = {};
    releaseControl(downPicture_);
    releaseControl(overPicture_);
    releaseControl(picture_);
}

} // namespace kx
