// The picture layer: a picture with optional hover ("over") and pressed
// ("down") pictures and a click sound; on the last pre-test page a picture
// named "starttest" starts the test.
#pragma once

#include "layers/ui/kxobject.h"
#include "layers/ui/picturebox.h"

#include <QPointer>

namespace kx {

class kxPicture : public kxObject {
public:
    kxPicture(std::string definition, QWidget* owner, QuestionPage& page);
    ~kxPicture() override;

    void show(int d, std::string_view feedbackId, QWidget* parent);
    void release();
    void hideHover();
    void raiseControls();

    int depth() const { return depth_; }
    bool isStartTest() const;
    // What a click on the picture does (the start picture's keys call it).
    void activate() { clicked(); }
    PictureBox* picture() const { return picture_; }
    PictureBox* overPicture() const { return overPicture_; }
    PictureBox* downPicture() const { return downPicture_; }
    const std::string& sound() const { return sound_; }

private:
    PictureBox* placeControl(QPointer<PictureBox>& control, const std::string& path);
    void connectEvents(PictureBox* control);
    void clicked();

    int depth_;
    QPointer<PictureBox> picture_, overPicture_, downPicture_;
    std::string sound_ = "0";
};

} // namespace kx
