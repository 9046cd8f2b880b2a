#include "layers/ui/answerrefusal.h"

#include "layers/ui/pagehost.h"
#include "shell/ui/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace kx {

void refuseAnswerChange(PageHost& host, QWidget* parent) {
    const QPointer<QWidget> window = parent ? parent->window() : nullptr;
    host.sayMessage("x83");
    Dialogs::plain(window, host.languageText(83));
}

} // namespace kx
