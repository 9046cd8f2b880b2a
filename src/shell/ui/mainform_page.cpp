// The question page on the main window: the window's side of the page (run
// state, media, sounds, the Start Test button), showing pages, collecting
// answers, subtitles and the hover reset.
#include "shell/ui/mainform.h"

#include "kxutils/markup.h"
#include "layers/ui/pageflow.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"
#include "shell/ui/colorbutton.h"
#include "shell/ui/dialogs.h"

#include <QAction>
#include <QScrollBar>

using namespace kx;

namespace {

// The page's view of the main window. A class apart because the window's
// state members already carry the names the page asks by (runState,
// workFolder, mediaNames, ...).
class MainFormPageHost : public PageHost {
public:
    explicit MainFormPageHost(TMainForm& form) : form(form) {}

    int runState() const override { return form.runState; }
    bool subtitlesOn() const override { return form.Subtitles && form.Subtitles->isChecked(); }
    std::string workFolder() const override { return form.workFolder.string(); }
    std::span<const std::string> mediaNames() const override { return form.mediaNames; }
    std::span<const std::string> mediaFiles() const override { return form.mediaFiles; }
    void playSoundFile(const std::string& path) override { form.playSoundFile(path); }
    void sayMessage(const std::string& key) override { form.sayMessage(key); }
    QString languageText(int n) const override { return form.languageText(n); }
    QString namedText(const std::string& name) const override { return form.namedText(name); }
    void requestStartTest() override { form.requestStartTest(); }
    void pagePainted() override { form.FormPaint(); }
    QWidget* startTestButton() override { return form.StartTestButton; }
    void markPage() override { form.MarkButClick(); }
    void showResultsReport() override { form.showResultsReport(); }
    void hideResultsReports() override { form.hideResultsReports(); }
    bool flashAvailable() const override { return form.flashAvailable; }
    bool messageBoxOpen() const override { return Dialogs::openCount() > 0; }
    bool autoPlayOn() const override { return form.autoPlay != 0; }
    std::string rawLanguageText(int n) const override {
        return n >= 0 && n < static_cast<int>(form.languageTexts.size()) ? form.languageTexts[n]
                                                                         : std::string();
    }
    void currentPageChanged(const std::string& page) override { form.currentPage = page; }
    void answerChanged() override { form.answerChanged(); }
    void answerTyped() override { form.answerTyped(); }

private:
    TMainForm& form;
};

} // namespace

void TMainForm::createPage() {
    pageHost = std::make_unique<MainFormPageHost>(*this);
    questionPage = std::make_unique<QuestionPage>(*pageHost, pageArea);
    PageCanvas* canvas = questionPage->canvas();
    canvas->setObjectName(QStringLiteral("pageCanvas"));
    canvas->setGeometry(pageArea->rect());
    canvas->onBareMouseMove = [this] { fMouseMove(); };
    // The Start Test button lies above every layer of the page.
    StartTestButton->raise();
}

void TMainForm::showQuestion(int position) {
    // The page keeps its own copy of the page on screen; currentPage stays the
    // one the rest of the window reads and may change (a new bank empties it).
    questionPage->setCurrentPage(currentPage);
    const int state = runState;
    const bool playing = autoPlay != 0;
    const PageFlowState flow{shownPage, lastQuestion,     state,          resultsView,
                             playing,   questionFileList, preTestFileList};
    const int shownBefore = shownPage;
    kx::showQuestion(*questionPage, flow, position);
    currentPage = questionPage->currentPage();
    setTabChain();
    if (shownPage != shownBefore) writeJournal();
}

void TMainForm::clearPage() {
    questionPage->clearPage();
}

void TMainForm::collectAnswers() {
    questionPage->setCurrentPage(currentPage);
    questionPage->collectAnswers(questionFileList, shownPage);
    currentPage = questionPage->currentPage();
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
    startPending = true;
    questionPage->canvas()->update();
}
