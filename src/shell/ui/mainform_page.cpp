// The question page on the main window: the window's side of the page (run
// state, media, sounds, the Start Test button), showing pages, collecting
// answers, subtitles and the hover reset.
#include "shell/ui/mainform.h"

#include "kxutils/markup.h"
#include "layers/ui/kxtext.h"
#include "layers/ui/pageflow.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"
#include "widgets/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>

using namespace kx;

namespace {

// The page's view of the main window and of the open test.
class MainFormPageHost : public PageHost {
public:
    explicit MainFormPageHost(TMainForm& form) : form(form) {}

    RunState runState() const override { return form.test().runState; }
    bool subtitlesOn() const override { return form.Subtitles() && form.Subtitles()->isChecked(); }
    std::string workFolder() const override { return form.test().workFolder.string(); }
    std::span<const std::string> mediaNames() const override { return form.test().mediaNames; }
    std::span<const std::string> mediaFiles() const override { return form.test().mediaFiles; }
    bool awaitPageMedia(const std::string& page, const std::string& nextPage) override {
        return form.bankOpening().awaitPageMedia(page, nextPage);
    }
    void playSoundFile(const std::string& path) override { form.playSoundFile(path); }
    void sayMessage(const std::string& key) override { form.sayMessage(key); }
    QString languageText(LanguageText text) const override { return form.languageText(text); }
    QString namedText(const std::string& name) const override { return form.namedText(name); }
    void requestStartTest() override { form.requestStartTest(); }
    void pagePainted() override { form.FormPaint(); }
    QWidget* startTestButton() override { return form.StartTestButton(); }
    void markPage() override { form.MarkButClick(); }
    void showResultsReport() override { form.showResultsReport(); }
    void hideResultsReports() override { form.hideResultsReports(); }
    bool flashAvailable() const override { return form.flashAvailable(); }
    bool messageBoxOpen() const override { return Dialogs::openCount() > 0; }
    bool autoPlayOn() const override { return form.autoPlay() != 0; }
    std::string rawLanguageText(LanguageText text) const override {
        const auto n = static_cast<size_t>(textNumber(text));
        return n < form.languageTexts().size() ? form.languageTexts()[n] : std::string();
    }
    void currentPageChanged(const std::string& page) override { form.test().currentPage = page; }
    void answerChanged() override { form.journal().answerChanged(); }
    void answerTyped() override { form.journal().answerTyped(); }

private:
    TMainForm& form;
};

} // namespace

void TMainForm::createPage() {
    pageHost = std::make_unique<MainFormPageHost>(*this);
    questionPage = std::make_unique<QuestionPage>(*pageHost, pageArea_);
    PageCanvas* canvas = questionPage->canvas();
    canvas->setObjectName(QStringLiteral("pageCanvas"));
    canvas->setGeometry(pageArea_->rect());
    connect(canvas, &PageCanvas::bareMouseMoved, this, &TMainForm::fMouseMove);
    // The Start Test button lies above every layer of the page.
    StartTestButton_->raise();
}

void TMainForm::showQuestion(int position) {
    // The page keeps its own copy of the page on screen; currentPage stays the
    // one the rest of the window reads and may change (a new bank empties it).
    questionPage->setCurrentPage(test_.currentPage);
    const RunState state = test_.runState;
    const bool playing = autoPlay_ != 0;
    const PageFlowState flow{test_.shownPage,        test_.lastQuestion,   state, test_.resultsView, playing,
                             test_.questionFileList, test_.preTestFileList};
    const int shownBefore = test_.shownPage;
    // Where the focus was: an item of the page goes with it.
    const QWidget* focused = QApplication::focusWidget();
    const bool focusOnPage =
        !focused || focused == StartTestButton_ || questionPage->canvas()->isAncestorOf(focused);
    {
        const KeepFocus keep(*this);
        kx::showQuestion(*questionPage, flow, position);
    }
    test_.currentPage = questionPage->currentPage();
    setTabChain();
    namePage();
    if (focusOnPage || test_.shownPage != shownBefore || state != shownInState_) focusFirstAnswer();
    if (keepFocusDepth_ == 0) leaveHiddenFocus();
    shownInState_ = state;
    if (test_.shownPage != shownBefore) journal_->write();
}

void TMainForm::namePage() {
    // A screen reader names the page by its first text, the question, as the
    // focus enters it.
    QString name;
    for (const auto& layer : questionPage->textLayers()) {
        const QLabel* label = layer ? layer->label() : nullptr;
        if (!label || label->parentWidget() != questionPage->canvas() || !label->isVisibleTo(this)) continue;
        name = label->text().simplified();
        if (!name.isEmpty()) break;
    }
    constexpr int kLongest = 300;
    if (name.size() > kLongest) name = name.left(kLongest - 1) + QChar(0x2026);
    questionPage->canvas()->setAccessibleName(name);
}

bool TMainForm::focusNextPrevChild(bool next) {
    if (keepFocusDepth_ > 0) return true;
    return QMainWindow::focusNextPrevChild(next);
}

void TMainForm::leaveHiddenFocus() {
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() == this && !focused->isVisibleTo(this)) focusNextPrevChild(true);
}

void TMainForm::focusFirstAnswer() {
    // A new page is read from its first answer item, not from wherever the
    // focus fell when the old page's items went. Paging with the slider's own
    // keys keeps the focus on the slider, so that the next arrow key pages on
    // and answers nothing.
    if (QApplication::focusWidget() == questionSlider_) return;
    for (QWidget* item : questionPage->focusOrder()) {
        if (item->isVisibleTo(this) && item->isEnabled()) {
            item->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // A welcome page without items: its Start Test button.
    if (StartTestButton_->isVisibleTo(this) && StartTestButton_->isEnabled())
        StartTestButton_->setFocus(Qt::OtherFocusReason);
}

void TMainForm::clearPage() {
    questionPage->clearPage();
}

void TMainForm::collectAnswers() {
    questionPage->setCurrentPage(test_.currentPage);
    questionPage->collectAnswers(test_.questionFileList, test_.shownPage);
    test_.currentPage = questionPage->currentPage();
}

void TMainForm::fMouseMove() {
    questionPage->hideHoverImages();
}

void TMainForm::redrawSubtitleLayers() {
    questionPage->subtitlesChanged();
}

void TMainForm::requestStartTest() {
    // The paint only notes it (FormPaint); the test starts from a queued call,
    // never while the page that asked is being painted or clicked.
    startPending_ = true;
    questionPage->canvas()->update();
}
