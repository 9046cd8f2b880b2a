// The feedback panel: a coloured, bevelled or bordered rectangle shown after
// the page is marked when its criteria match the page's marks, carrying the
// texts, pictures, shapes and videos whose "feedback" entry is its "id", and
// playing its sound as it appears.
#pragma once

#include "layers/ui/answerlayers.h"

#include <QFrame>
#include <QPointer>

namespace kx {

// The panel's control. Screen readers are told of it as an alert, named by
// the texts it carries, when it appears.
class FeedbackPanel : public QFrame {
public:
    explicit FeedbackPanel(QWidget* parent);
};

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
    // The texts of the panel's text layers as shown, in reading order.
    QString spokenText() const;
    void announce();

    QPointer<FeedbackPanel> panel_;
};

} // namespace kx
