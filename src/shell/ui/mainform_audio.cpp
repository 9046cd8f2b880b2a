// Spoken messages, Tell Me, Read Page Aloud and the hint handler that keeps
// the Tell Me key. A message plays its recording from "ExSounds" when there is
// one; otherwise its text is spoken in the chosen language.
#include "shell/ui/helpwindow.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/playerview.h"
#include "widgets/ui/qtext.h"

#include "kxutils/filters.h"
#include "kxutils/markup.h"
#include "layers/ui/questionpage.h"
#include "media/readingorder.h"
#include "media/spokenkey.h"
#include "media/ui/soundoutput.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QProxyStyle>
#include <QTabWidget>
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

// A message without an argument passes an empty one on, which also clears the argument left by the
// previous message.
void TMainForm::sayMessage(const std::string& key) {
    sayMessage(key, QString());
}

// The key and argument are kept even when spoken messages are switched off, so Tell Me can still
// play the latest message on request.
void TMainForm::sayMessage(const std::string& key, const QString& argument) {
    tellMeKey_ = key;
    tellMeArgument_ = argument;
    if (AudioMessages_->isChecked()) playAudioMessage(key);
}

// The key doubles as the file name stem: "xNoSoundOutput" looks for xNoSoundOutput.mp3, then
// xNoSoundOutput.wav. The error_code overloads make a missing folder count as no file instead of
// throwing.
void TMainForm::playAudioMessage(const std::string& key) {
    const std::filesystem::path folder = programFolder_ / "ExSounds";
    std::error_code error;
    std::filesystem::path file = folder / (key + ".mp3");
    if (!std::filesystem::is_regular_file(file, error)) {
        file = folder / (key + ".wav");
        if (!std::filesystem::is_regular_file(file, error)) file.clear();
    }
    // Recordings win; a key without a usable one is spoken.
    if (!file.empty() && mediaFileLooksValid(file)) {
        playSoundFile(file.string());
        return;
    }
    QString text = spokenText(key);
    // With nothing to say it returns before the stop below, so a sound already playing goes on.
    if (text.isEmpty()) return;
    // The stored argument belongs to the latest message only, so the text of any other key does
    // not receive it.
    if (key == tellMeKey_ && !tellMeArgument_.isEmpty()) text.replace(QLatin1String("%1"), tellMeArgument_);
    playSoundFile("0");
    speech_.say(text, localeOfLanguageName(languageName_));
}

// Each call first ends speech and clears readingAloud, so a caller that starts reading must set
// the flag afterwards. The path "0" names no file: it means stop and play nothing.
void TMainForm::playSoundFile(const std::string& path) {
    // One sound at a time, speech included.
    speech_.stop();
    readingAloud = false;
    if (path == "0") {
        soundPlayer_.stop();
        return;
    }
    soundPlayer_.open(QFile::decodeName(QByteArray::fromStdString(path)));
    soundPlayer_.play();
}

// Turns a key into the text to speak. An empty result means there is nothing to say, which covers
// unknown keys and numbers out of range.
QString TMainForm::spokenText(const std::string& key) const {
    const SpokenKey spoken = parseSpokenKey(key);
    switch (spoken.kind) {
    case SpokenKey::Kind::Numbered:
        return languageText(spoken.number);
    case SpokenKey::Kind::Named:
        return namedText(spoken.name);
    case SpokenKey::Kind::Hint:
        // Entry 0 is never used as a hint, matching hintChanged, which numbers its keys from 1.
        // With 10 entries, 1 to 9 are accepted.
        if (spoken.number < 1 || spoken.number >= static_cast<int>(hintTexts_.size())) return {};
        return toDisplayText(hintTexts_[spoken.number]);
    case SpokenKey::Kind::HelpPage: {
        // The help window may not exist yet, and the page number must be below the tab count
        // before its widget is used.
        if (!helpWindow_ || spoken.number >= helpWindow_->HelpPages->count()) return {};
        QStringList texts;
        for (const QLabel* label : helpWindow_->HelpPages->widget(spoken.number)->findChildren<QLabel*>())
            if (!label->text().isEmpty()) texts << label->text();
        return texts.join(QLatin1Char('\n'));
    }
    case SpokenKey::Kind::None:
        break;
    }
    return {};
}

// Either source is enough: the recordings folder or a speech voice.
bool TMainForm::spokenMessagesAvailable() const {
    std::error_code error;
    return std::filesystem::is_directory(programFolder_ / "ExSounds", error) || SpeechVoice::available();
}

// Needs View1Menu_ to exist already. Whether a voice is available is read once here, and the
// action is enabled accordingly.
void TMainForm::buildSpeechItems() {
    ReadPageAloud1_ = new QAction(QStringLiteral("Read Page Aloud"), this);
    ReadPageAloud1_->setObjectName(QStringLiteral("ReadPageAloud1"));
    ReadPageAloud1_->setShortcut(QKeySequence(Qt::Key_F3));
    ReadPageAloud1_->setEnabled(SpeechVoice::available());
    View1Menu_->addAction(ReadPageAloud1_);
    // The form holds the action as well as the menu, so F3 does not depend on the menu alone.
    addAction(ReadPageAloud1_);
    connect(ReadPageAloud1_, &QAction::triggered, this, [this] { ReadPageAloudClick(); });
}

// Works as a toggle on readingAloud. It gathers label texts and item names separately, sorts each
// group into reading order and speaks them as one string, texts first.
void TMainForm::ReadPageAloudClick() {
    if (readingAloud) {
        // Pressed again: stop.
        speech_.stop();
        readingAloud = false;
        return;
    }
    soundCanBeHeard();
    // The texts on screen (a subtitle only while shown, a panel's texts while
    // the panel is), then the names of the answer items.
    QWidget* canvas = page().canvas();
    std::vector<ReadingItem> texts;
    for (const auto& layer : page().textLayers()) {
        const QLabel* label = layer ? layer->label() : nullptr;
        // isVisibleTo asks whether the label would show if the canvas did, so a label inside a
        // hidden panel is left out too.
        if (!label || !label->isVisibleTo(canvas) || label->text().trimmed().isEmpty()) continue;
        // Labels can sit in nested panels, so positions are mapped to the canvas to make them
        // comparable.
        const QPoint at = label->mapTo(canvas, QPoint(0, 0));
        texts.push_back({at.y(), at.x(), label->text().toStdString()});
    }
    std::vector<ReadingItem> names;
    auto addName = [&names](const std::string& definition, const char* name, const char* left,
                            const char* top) {
        const std::string value = getTagValue(definition, name);
        if (value.empty() || value == "-empty45646-") return;
        // The vertical position comes first in a ReadingItem, as for the labels above, although
        // addName takes left before top. A missing position counts as 0.
        names.push_back({getTagInt(definition, top, 0), getTagInt(definition, left, 0),
                         toDisplayText(value).toStdString()});
    };
    for (const auto& layer : page().buttonLayers())
        if (layer) addName(layer->definition(), "ButtonName", "buttonLeft", "buttonTop");
    for (const auto& layer : page().fieldLayers())
        if (layer) addName(layer->definition(), "FieldName", "FieldLeft", "FieldTop");
    for (const auto& layer : page().dragLayers())
        if (layer) addName(layer->definition(), "DragName", "DragLeft", "DragTop");

    QString reading;
    // Joins the pieces into one string, carrying on from what an earlier call added. "Name",
    // "Age?" and "Yes" become "Name. Age? Yes".
    auto append = [&reading](const std::vector<std::string>& texts) {
        for (const std::string& piece : texts) {
            const QString text = QString::fromStdString(piece).simplified();
            if (text.isEmpty()) continue;
            if (!reading.isEmpty()) {
                const QChar last = reading.back();
                // A pause between texts: a full stop unless the text ends in one.
                reading +=
                    QStringLiteral(".!?:;").contains(last) ? QStringLiteral(" ") : QStringLiteral(". ");
            }
            reading += text;
        }
    };
    append(inReadingOrder(std::move(texts)));
    append(inReadingOrder(std::move(names)));
    if (reading.isEmpty()) return;
    // This must come before say: it silences any recording and resets readingAloud, which the next
    // line then sets from the result. If speech does not start, the flag stays false and the next
    // press tries again.
    playSoundFile("0");
    readingAloud = speech_.say(reading, localeOfLanguageName(languageName_));
}

void TMainForm::TellMeClick() {
    // soundCanBeHeard may call sayMessage, which overwrites tellMeKey_, so the key is copied
    // first.
    const std::string key = tellMeKey_; // the message asked for, not the one about the sound
    soundCanBeHeard();
    playAudioMessage(key);
}

// Reports whether there is a sound output and shows the notice at most once while
// toldNoSoundOutput stays set. Both callers here carry on whatever it returns.
bool TMainForm::soundCanBeHeard() {
    if (soundOutputAvailable()) return true;
    if (toldNoSoundOutput) return false;
    toldNoSoundOutput = true;
    // A window of its own, not a box: nothing waits on it.
    sayMessage("xNoSoundOutput");
    if (messageForm_)
        messageForm_->ShowMessageForm(namedText("NoSoundOutputCaption"), namedText("NoSoundOutput"));
    return false;
}

// Finds the hint's number by comparing its text, so Tell Me can later speak it. For "Save|Saves
// your work" the part after the bar is compared. If nothing matches, the previous key stays; if
// two entries are equal, the lower number wins.
void TMainForm::hintChanged(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    const QString longPart = bar >= 0 ? hint.mid(bar + 1) : hint;
    if (longPart.size() < 2) return;
    for (int i = 1; i < static_cast<int>(hintTexts_.size()); ++i) {
        if (!hintTexts_[i].empty() && toDisplayText(hintTexts_[i]) == longPart) {
            tellMeKey_ = "Hint" + std::to_string(i);
            tellMeArgument_.clear();
            return;
        }
    }
}

// The message is recorded, and spoken if switched on, even when there is no message form to show
// it. Of the file only the last part of its path appears, on a line of its own.
void TMainForm::showLanguageMessage(LanguageText caption, LanguageText body,
                                    const std::filesystem::path& file) {
    sayMessage(spokenKey(body));
    if (!messageForm_) return;
    QString text = languageText(body);
    if (!file.empty()) text += '\n' + fromPath(file.filename());
    messageForm_->ShowMessageForm(languageText(caption), text);
}

namespace {

// A named text with its arguments; a language file without the text still
// shows what the arguments say (a path and a reason, say).
QString namedMessage(const QString& text, const QStringList& args) {
    // With "a.txt" and "denied" as arguments, the fallback reads "a.txt: denied".
    if (text.isEmpty()) return args.join(QStringLiteral(": "));
    return withArguments(text, args);
}

} // namespace

// The "x" in front makes the spoken key, while the text shown is looked up by the plain name. The
// two must stay in step for speech and box to agree.
void TMainForm::tell(const std::string& name, const QStringList& args) {
    sayMessage("x" + name);
    Dialogs::warningOk(this, namedMessage(namedText(name), args));
}

void TMainForm::inform(const std::string& name, const QStringList& args) {
    sayMessage("x" + name);
    Dialogs::plain(this, namedMessage(namedText(name), args));
}

void TMainForm::informLanguage(LanguageText text) {
    sayMessage(spokenKey(text));
    Dialogs::plain(this, languageText(text));
}

// The message is started first because the box returns only once it has an answer.
bool TMainForm::ask(const std::string& name, const QStringList& args) {
    sayMessage("x" + name);
    return Dialogs::warningYesNo(this, withArguments(namedText(name), args));
}

void TMainForm::installApplicationHandlers() {
    if (applicationHandlersInstalled) return;
    applicationHandlersInstalled = true;
    qApp->installEventFilter(this);
    // The style belongs to the whole application, so this flag is shared by all forms and the
    // style is set once per process. QApplication takes ownership of it.
    static bool styleInstalled = false;
    if (!styleInstalled) {
        styleInstalled = true;
        QApplication::setStyle(new HintTimingStyle);
    }
}

// Watches without consuming: events always go on to the base class. Page area events are handled
// first and return early, so they never reach the hint search.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pageArea_) {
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
            // Stops at the window's edge, so a dialog does not take the hint of the form that owns
            // it.
            if (widget->isWindow()) break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
