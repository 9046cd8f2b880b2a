/*
 * Speaks and then shows the notice that answers are fixed.
 */
#include "layers/ui/answerrefusal.h"

#include "layers/ui/pagehost.h"
#include "widgets/ui/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace kx {

void refuseAnswerChange(PageHost& host, QWidget* parent) {
    // Held weakly, so a window destroyed meanwhile becomes null, not dangling.
    const QPointer<QWidget> window = parent ? parent->window() : nullptr;
    host.sayMessage(spokenKey(LanguageText::AnswersFixed));
    Dialogs::plain(window, host.languageText(LanguageText::AnswersFixed));
}

} // namespace kx
