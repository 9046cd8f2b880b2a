/*
 * Turns a layer's definition text into the concrete object for its kind. The definition is moved
 * along, ownership goes to the caller through the returned pointer, and button, field, drag item
 * and feedback panel are given the page's canvas.
 */
#include "layers/ui/answerlayers.h"

#include "layers/ui/kxbutton.h"
#include "layers/ui/kxdrag.h"
#include "layers/ui/kxfeedback.h"
#include "layers/ui/kxfield.h"
#include "layers/ui/kxvideo.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"

namespace kx {

std::unique_ptr<ButtonLayer> LayerFactory::makeButton(std::string definition, QuestionPage& page) {
    return std::make_unique<kxButton>(std::move(definition), page.canvas(), page);
}
std::unique_ptr<FieldLayer> LayerFactory::makeField(std::string definition, QuestionPage& page) {
    return std::make_unique<kxField>(std::move(definition), page.canvas(), page);
}
std::unique_ptr<DragLayer> LayerFactory::makeDrag(std::string definition, QuestionPage& page) {
    return std::make_unique<kxDrag>(std::move(definition), page.canvas(), page);
}
std::unique_ptr<VideoLayer> LayerFactory::makeVideo(std::string definition, QuestionPage& page) {
    // No canvas is passed for a video: its parent widget comes with showFor.
    return std::make_unique<kxVideo>(std::move(definition), page, page.host().flashAvailable());
}
std::unique_ptr<FeedbackLayer> LayerFactory::makeFeedback(std::string definition, QuestionPage& page) {
    return std::make_unique<kxFeedback>(std::move(definition), page.canvas(), page);
}

} // namespace kx
