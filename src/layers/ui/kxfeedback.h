// The feedback panel: a coloured, bevelled or bordered rectangle shown after
// the page is marked when its criteria match the page's marks, carrying the
// texts, pictures, shapes and videos whose "feedback" entry is its "id", and
// playing its sound as it appears.
#pragma once

#include "layers/ui/answerlayers.h"

#include <QFrame>
#include <QPointer>

namespace kx {

class kxFeedback : public FeedbackLayer {
public:
    kxFeedback(std::string definition, QWidget* owner, QuestionPage& page);
    ~kxFeedback() override;

    bool showIfMatched(int32_t score, int32_t minimum, int32_t maximum, bool showAll, bool alreadyShown,
                       bool secondPass) override;
    // Creates and shows the panel, plays its sound and draws its layers on it.
    void display();
    void release() override;

    QFrame* panel() const { return panel_; }

private:
    void applyStyle(int style);

    QPointer<QFrame> panel_;
};

} // namespace kx
