#include "layers/ui/answerlayers.h"

#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"
#include "media/ui/kxvideo.h"

namespace kx {

// Kinds without an implementation yet are dropped.
std::unique_ptr<ButtonLayer> LayerFactory::makeButton(std::string, QuestionPage&) {
    return nullptr;
}
std::unique_ptr<FieldLayer> LayerFactory::makeField(std::string, QuestionPage&) {
    return nullptr;
}
std::unique_ptr<DragLayer> LayerFactory::makeDrag(std::string, QuestionPage&) {
    return nullptr;
}
std::unique_ptr<VideoLayer> LayerFactory::makeVideo(std::string definition, QuestionPage& page) {
    return std::make_unique<kxVideo>(std::move(definition), page, page.host().flashAvailable());
}
std::unique_ptr<FeedbackLayer> LayerFactory::makeFeedback(std::string, QuestionPage&) {
    return nullptr;
}

} // namespace kx
