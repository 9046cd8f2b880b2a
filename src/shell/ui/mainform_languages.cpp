// Language files: choosing the language, reading its numbered texts and
// applying its form-text lines to named controls of the windows.
#include "shell/ui/aboutbox.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "shell/ui/qttranslations.h"
#include "widgets/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include "kxutils/folderentries.h"
#include "kxutils/kxfile.h"
#include "shell/languagefile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <algorithm>
#include <system_error>

using namespace kx;

namespace {

// Milliseconds a hint stays up once shown; without a duration set, Qt works one out from the
// length of the text.
constexpr int kHintDurationMs = 7000;

// QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
// grandparent. The indexOf check turns away a widget that merely sits at that depth without being
// a page; a widget with no parent gives null too.
QTabWidget* tabWidgetOf(QWidget* page) {
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    if (!stack) return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

void setWidgetHint(QWidget* widget, const QString& hint) {
    widget->setToolTip(hint);
    widget->setToolTipDuration(kHintDurationMs);
}

// Applies one form text to a control by its kind; the first kind that fits wins.
void applyToControl(QObject* control, const std::string& property, const std::string& rawValue) {
    // applyFormText has already folded every property name containing "Hint" into exactly this
    // word, so a plain comparison is enough here.
    const bool hint = property == "Hint";
    const bool caption = property == "Caption";
    const QString value = toDisplayText(rawValue);
    if (auto* item = qobject_cast<QAction*>(control)) {
        if (hint) {
            item->setToolTip(value);
            item->setStatusTip(value);
        } else {
            // Actions, labels, group boxes and colour buttons take any property other than a hint
            // as their text; check boxes and radio buttons insist on "Caption".
            item->setText(value);
        }
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        if (hint)
            setWidgetHint(label, value);
        else
            label->setText(value);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        if (hint)
            setWidgetHint(group, value);
        else
            group->setTitle(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // A line edit takes only a hint. The branch matches whatever the property is, so any other
        // one leaves the field's content alone.
        if (hint) setWidgetHint(edit, value);
    } else if (auto* page = qobject_cast<QWidget*>(control); page && tabWidgetOf(page)) {
        // The cast to QWidget in this branch fits nearly every control, so the tabWidgetOf test
        // has to stay in the condition: without it the buttons, boxes and combos below would never
        // be reached.
        QTabWidget* tabs = tabWidgetOf(page);
        tabs->setTabText(tabs->indexOf(page), value);
    } else if (auto* button = qobject_cast<TzColorBtn*>(control)) {
        if (hint)
            setWidgetHint(button, value);
        else
            button->setText(value);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        if (hint)
            setWidgetHint(check, value);
        else if (caption)
            check->setText(value);
    } else if (auto* dialog = qobject_cast<FileDialogSettings*>(control)) {
        if (property == "Title")
            dialog->title = value;
        else if (property == "Filter")
            dialog->filter = value;
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (hint) {
            setWidgetHint(combo, value);
        } else if (property == "Items") {
            // Emptied first because choosing another language runs this again, and the new items
            // would otherwise be added behind the old ones. The items are split from the raw
            // value, not from the converted text.
            combo->clear();
            combo->addItems(comboItems(rawValue));
        }
    } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        if (hint)
            setWidgetHint(radio, value);
        else if (caption)
            radio->setText(value);
    }
}

} // namespace

// A number outside the table gives an empty string, not an error.
QString TMainForm::languageText(int n) const {
    if (n < 0 || n >= static_cast<int>(languageTexts_.size())) return {};
    return toDisplayText(languageTexts_[n]);
}

// An empty result also means that no such text was loaded; setTabChain and sayPageOfSlider rely on
// that to fall back to wording of their own.
QString TMainForm::namedText(const std::string& name) const {
    const auto found = namedTexts_.find(name);
    return found == namedTexts_.end() ? QString() : toDisplayText(found->second);
}

void TMainForm::setUpLanguages() {
    std::vector<std::string> names;
    for (const FolderEntry& entry : folderEntries(programFolder_ / "ExLang")) {
        const std::string file = entry.path.filename().string();
        // Shorter names must go before the substr below, where size() - 4 is unsigned and would
        // wrap around to a huge position.
        if (file.size() < 4) continue;
        std::string extension = file.substr(file.size() - 4);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".kxc" && !entry.directory) names.push_back(file.substr(0, file.size() - 4));
    }
    // The listing order of the file system is arbitrary; the menu reads better sorted.
    std::sort(names.begin(), names.end());
    // Cut only after sorting, so which languages drop out depends on their names and not on the
    // order of the listing.
    if (names.size() > static_cast<size_t>(kMaxLanguageFiles)) names.resize(kMaxLanguageFiles);

    languageName_ = QStringLiteral("English (UK)");
    if (names.empty()) {
        // No language is loaded yet, so this one message lives in the program.
        Dialogs::warningOk(
            this, QStringLiteral("At least one language file needs to be available in the folder "
                                 "called ExLang. None can be found. This application will now exit."));
        // QCoreApplication::exit does nothing while no event loop is running, so the wish to leave
        // is kept in a flag as well.
        exitRequested_ = true;
        QCoreApplication::exit(0);
        return;
    }
    if (names.size() == 1) {
        // With a single file there is nothing to choose: the remembered choice is not read and the
        // menu is not filled.
        languageName_ = QFile::decodeName(QByteArray::fromStdString(names.front()));
    } else {
        std::optional<std::string> remembered;
        // The setting is turned back into file-name bytes so that it has the same form as the
        // entries of names; it stays unset when no choice was stored.
        if (const auto choice = Settings::readLanguageChoice())
            remembered = QFile::encodeName(*choice).toStdString();
        const std::string chosen = chooseLanguage(names, remembered);
        languageName_ = QFile::decodeName(QByteArray::fromStdString(chosen));
        LangChoicesMenu_->clear();
        LangChoices_->setVisible(true);
        for (const std::string& name : names) {
            const QString display = QFile::decodeName(QByteArray::fromStdString(name));
            QString caption = display;
            caption.replace(QLatin1Char('&'), QLatin1String("&&")); // captions are exactly the names
            QAction* item = LangChoicesMenu_->addAction(caption);
            // The caption may have doubled ampersands ("A&B" becomes "A&&B"), so the plain name
            // travels as data and LanguageSelection builds the file name from that.
            item->setData(display);
            item->setCheckable(true);
            item->setChecked(display == languageName_);
            connect(item, &QAction::triggered, this, [this, item] { LanguageSelection(item); });
        }
    }
    loadLanguageFile();
}

// Lays the file over what is already loaded: a text it lacks keeps its earlier value, and of two
// lines for the same text the later wins. A missing file changes nothing.
void TMainForm::loadLanguageFile() {
    const std::filesystem::path file =
        programFolder_ / "ExLang" / toPath(languageName_ + QStringLiteral(".kxc"));
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return;
    for (const std::string& line : splitLines(readKxFile(file))) {
        const LanguageLine parsed = classifyLanguageLine(line);
        if (parsed.kind == LanguageLine::Kind::Numbered)
            languageTexts_[parsed.number] = parsed.text;
        else if (parsed.kind == LanguageLine::Kind::FormText)
            applyFormText(parsed.text);
    }
    // Qt's own buttons and dialogs follow the language file; one without a
    // locale of its own leaves them in English.
    const auto locale = namedTexts_.find("HardenQtLocale");
    useQtTranslations(locale == namedTexts_.end() ? QString() : toDisplayText(locale->second).trimmed());
}

// Sorts a line into one of three uses: a named text kept for later lookup, a window title, or a
// property of a control found by name.
void TMainForm::applyFormText(const std::string& line) {
    const FormText formText = splitFormText(line);
    if (formText.name == "Texts") {
        if (!formText.property.empty()) namedTexts_[formText.property] = formText.value;
        return;
    }
    if (formText.property == "FormCaption") {
        QWidget* window = nullptr;
        if (formText.name == "MainForm")
            window = this;
        else if (formText.name == "AboutBox")
            window = aboutBox_;
        else if (formText.name == "UserDetails")
            window = userDetailsWindow_;
        else if (formText.name == "Password")
            window = passwordWindow_;
        if (window) window->setWindowTitle(toDisplayText(formText.value));
        return;
    }
    std::string property = formText.property;
    if (property.find("Hint") != std::string::npos) {
        // The slot is looked up from the full property name, so this must come before the name is
        // shortened to "Hint".
        if (const auto slot = hintSlotOf(property)) hintTexts_[*slot] = formText.value;
        property = "Hint";
    }

    // A control belongs to the nearest of the known windows above it.
    const std::vector<QObject*> forms{this,         aboutBox_,          helpWindow_,
                                      messageForm_, userDetailsWindow_, passwordWindow_};
    // findChildren searches all levels, so a dialog parented to the main window would offer its
    // controls there too. Comparing the nearest form keeps a same-named control of a dialog from
    // being taken for the main window's. The about box and message form are in the list for this
    // test, though the loop below does not search them.
    auto formOf = [&forms](QObject* object) -> QObject* {
        for (QObject* up = object->parent(); up; up = up->parent()) {
            if (std::find(forms.begin(), forms.end(), up) != forms.end()) return up;
        }
        return nullptr;
    };
    const QString name = toQString(formText.name);
    // The windows are searched in this order and the first match ends the search, so one line
    // changes at most one control.
    for (QWidget* form : {static_cast<QWidget*>(this), static_cast<QWidget*>(helpWindow_), userDetailsWindow_,
                          passwordWindow_}) {
        if (!form) continue;
        for (QObject* candidate : form->findChildren<QObject*>()) {
            if (candidate->objectName().compare(name, Qt::CaseInsensitive) != 0 || formOf(candidate) != form)
                continue;
            applyToControl(candidate, property, formText.value);
            return;
        }
    }
}

void TMainForm::LanguageSelection(QAction* sender) {
    const QString name = sender->data().toString();
    Settings::writeLanguageChoice(name);
    // Qt has already toggled the clicked item, which unticks the current language when it is
    // chosen again; clearing all and ticking the sender leaves exactly one ticked.
    for (QAction* item : LangChoicesMenu_->actions())
        item->setChecked(false);
    sender->setChecked(true);
    languageName_ = name;
    loadLanguageFile();
}
