// Spoken messages, Tell Me and the hint handler that keeps the Tell Me key.
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "shell/ui/qtext.h"

#include "kxutils/filters.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <system_error>

using namespace kx;

namespace {

// Hints appear after two seconds, as the candidate's help texts always did.
class HintTimingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return 2000;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void TMainForm::sayMessage(const std::string& key) {
    tellMeKey = key;
    if (AudioMessages->isChecked()) playAudioMessage(key);
}

void TMainForm::playAudioMessage(const std::string& key) {
    const std::filesystem::path folder = programFolder / "ExSounds";
    std::error_code error;
    std::filesystem::path file = folder / (key + ".mp3");
    if (!std::filesystem::is_regular_file(file, error)) {
        file = folder / (key + ".wav");
        if (!std::filesystem::is_regular_file(file, error)) return;
    }
    if (mediaFileLooksValid(file)) playSoundFile(file.string());
}

void TMainForm::playSoundFile(const std::string& path) {
    if (path == "0") {
        soundPlayer.stop();
        return;
    }
    soundPlayer.open(QFile::decodeName(QByteArray::fromStdString(path)));
    soundPlayer.play();
}

void TMainForm::TellMeClick() {
    playAudioMessage(tellMeKey);
}

void TMainForm::hintChanged(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    const QString longPart = bar >= 0 ? hint.mid(bar + 1) : hint;
    if (longPart.size() < 2) return;
    for (int i = 1; i < static_cast<int>(hintTexts.size()); ++i) {
        if (!hintTexts[i].empty() && toDisplayText(hintTexts[i]) == longPart) {
            tellMeKey = "Hint" + std::to_string(i);
            return;
        }
    }
}

void TMainForm::showLanguageMessage(int captionText, int bodyText) {
    sayMessage("x" + std::to_string(bodyText));
    if (messageForm) messageForm->ShowMessageForm(languageText(captionText), languageText(bodyText));
}

void TMainForm::showLanguageMessage(int captionText, int bodyText, const std::filesystem::path& file) {
    sayMessage("x" + std::to_string(bodyText));
    if (messageForm)
        messageForm->ShowMessageForm(languageText(captionText),
                                     languageText(bodyText) + '\n' + fromPath(file.filename()));
}

void TMainForm::installApplicationHandlers() {
    if (applicationHandlersInstalled) return;
    applicationHandlersInstalled = true;
    qApp->installEventFilter(this);
    static bool styleInstalled = false;
    if (!styleInstalled) {
        styleInstalled = true;
        QApplication::setStyle(new HintTimingStyle);
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pageArea) {
        if (event->type() == QEvent::MouseMove)
            fMouseMove();
        else if (event->type() == QEvent::Paint)
            FormPaint();
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Enter && applicationHandlersInstalled) {
        // The hint of the control under the mouse, or of the nearest parent that has one.
        for (auto* widget = qobject_cast<QWidget*>(watched); widget; widget = widget->parentWidget()) {
            if (!widget->toolTip().isEmpty()) {
                hintChanged(widget->toolTip());
                break;
            }
            if (widget->isWindow()) break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
