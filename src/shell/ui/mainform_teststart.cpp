// From an open bank to a running test: the candidate's details, unpacking the
// media, sizing the window, the pre-test pages, and the start of the test with
// its date stamps, question drawing and control panel.
#include "bank/ui/desktopsize.h"
#include "bank/ui/localdates.h"
#include "bank/ui/userdetailsdialog.h"
#include "shell/ui/backcover.h"
#include "shell/ui/bankwindows.h"
#include "shell/ui/colorbutton.h"
#include "shell/ui/controlpanel.h"
#include "shell/ui/examlock.h"
#include "shell/ui/mainform.h"
#include "shell/ui/privatefolder.h"
#include "shell/ui/progresswindow.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include "bank/bankbytes.h"
#include "bank/bankfile.h"
#include "bank/datestamps.h"
#include "bank/extraction.h"
#include "bank/questiondraw.h"
#include "bank/windowsize.h"
#include "kxutils/markup.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScrollBar>
#include <ctime>
#include <unistd.h>

using namespace kx;

namespace {

// Lets the progress window paint; clicks and a later start's hand-off wait until the media are out.
void paintPending() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

constexpr int kProgressRepaintMs = 40;
constexpr size_t kMissingNamesShown = 10;

} // namespace

void TMainForm::askUserDetails() {
    if (getTagInt(test_.testList, "shouldUserEnterDetails", 0) != 1) {
        prepareTest();
        return;
    }
    TUserDetails* dialog = userDetailsDialog(*this);
    dialog->setLabels({getTagValue(test_.testList, "userEntryLabel1"),
                       getTagValue(test_.testList, "userEntryLabel2"),
                       getTagValue(test_.testList, "userEntryLabel3")});
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TMainForm::prepareTest() {
    startPending = false;
    if (!extractEmbeddedFiles(test_.fileHeader)) return;
    test_.lastQuestion = countPages(test_.preTestFileList) - 1;

    const WindowSize size = windowSizeOfBank(test_.questionFileList);
    if (!fitWindowToPages(size.width, size.height)) return;
    repaint();

    if (test_.lastQuestion < 0) {
        startTest();
        return;
    }
    setRunState(statePreTest);
    StartTestButton->move((clientSize().width() - StartTestButton->width()) / 2, StartTestButton->y());
    applyControlPanelLayout(*this, true, false);
    resetQuestionSlider(*this, test_.lastQuestion);
    applyPanelPhase(true);
    applyFileMenuPermissions(*this);
    showQuestion(0);
}

void TMainForm::startTest() {
    startPending = false;
    {
        const KeepFocus keep(*this);
        startTestKeepingFocus();
    }
    leaveHiddenFocus();
}

void TMainForm::startTestKeepingFocus() {
    StartTestButton->hide();
    StartTestButton->setEnabled(false);

    // A resumed test keeps the stamps and the order it was given when it began.
    QuestionDraw draw;
    if (resumeLastQuestion) {
        draw = {test_.questionFileList, *resumeLastQuestion};
    } else {
        const std::tm now = localNow();
        test_.testList = setTagValue(test_.testList, "testStartDate", compactDateStamp(now));
        test_.testList =
            setTagValue(test_.testList, "testStartDisplayDate", displayDateStamp(now, localDateNames()));

        // The pool is the bank's question pages whatever the pre-test pages left in
        // lastQuestion, so banks with several pre-test pages start like the others.
        draw = drawQuestions(test_.questionFileList, getTagInt(test_.testList, "NumberOfQuestions", 0),
                             getTagInt(test_.testList, "PresentInRandomOrder", 0) == 1, clockSeededRandom());
    }
    if (draw.lastQuestion < 0) {
        sayMessage(spokenKey(LanguageText::NoQuestions));
        Dialogs::warningOk(this, languageText(LanguageText::NoQuestions));
        setRunState(stateIdle);
        resetQuestionSlider(*this, 0);
        questionSlider->setEnabled(false);
        clearPage();
        return;
    }
    test_.lastQuestion = draw.lastQuestion;
    test_.questionFileList = std::move(draw.questionFileList);

    repaint();
    // A kiosk start makes every test an exam.
    const bool exam = getTagInt(test_.testList, "isExam", 0) == 1 || kioskMode;
    applyControlPanelLayout(*this, true, true);
    if (exam) {
        setRunState(stateExam);
        FileOpenItem->setEnabled(false);
        FileExitItem->setEnabled(false);
        for (QAction* jump : {kxWebJump1, kxWebJump2, kxWebJump3, kxWebJump4})
            jump->setEnabled(false);
        setMinimiseAllowed(false);
        // The screen covered, the window in its middle, the keyboard held.
        examLock().engage();
    } else {
        setRunState(stateTest);
        if (getTagInt(test_.testList, "showBackgroundCover", 0) == 1 && backCoverWindow)
            backCoverWindow->showCover();
    }
    resetQuestionSlider(*this, test_.lastQuestion);
    applyPanelPhase(true);
    applyFileMenuPermissions(*this);
    timeLimit_->start(extraTimeGiven()); // the time counts from here: pre-test pages do not
    showQuestion(0);
}

bool TMainForm::extractEmbeddedFiles(std::string header) {
    if (progressWindow) {
        progressWindow->ProgressLabel->setText(languageText(LanguageText::GettingReady));
        progressWindow->setWindowTitle(languageText(LanguageText::PleaseWait));
        progressWindow->ProgressBar->setRange(0, 100);
        progressWindow->ProgressBar->setValue(0);
        QRect box = progressWindow->frameGeometry();
        box.moveCenter(frameGeometry().center());
        progressWindow->move(box.topLeft());
        progressWindow->show();
        progressWindow->raise();
        paintPending();
    }
    cleanWorkFolder();
    test_.mediaNames.clear();
    test_.mediaFiles.clear();
    // The temp folder may have become usable since start-up.
    if (test_.workFolder.empty())
        test_.workFolder = ensurePrivateFolder(temporaryFolder(), "res376kx-" + std::to_string(::geteuid()));
    // Without a private work folder there is nowhere safe to put the media; pages
    // then find none, and the candidate is told why.
    if (test_.workFolder.empty()) {
        if (progressWindow) progressWindow->hide();
        const std::filesystem::path folder = temporaryFolder();
        Dialogs::warningOk(this, namedText("HardenWorkFolderFailed") + '\n' + fromPath(folder) + '\n' +
                                     QString::fromLocal8Bit(privateFolderProblem(folder)));
        return true;
    }
    if (progressWindow) {
        progressWindow->ProgressLabel->setText(languageText(LanguageText::UnpackingMedia));
        paintPending();
    }

    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    const auto progress = [this, &sinceRepaint](int done, int total) {
        if (!progressWindow) return;
        progressWindow->ProgressBar->setRange(0, total);
        progressWindow->ProgressBar->setValue(done);
        if (done == total || sinceRepaint.elapsed() >= kProgressRepaintMs) {
            paintPending();
            sinceRepaint.restart();
        }
    };
    const ExtractionResult result =
        bankBytes_
            ? kx::extractEmbeddedFiles(*bankBytes_, test_.bankTextLength, header, test_.workFolder, progress)
            : kx::extractEmbeddedFiles(test_.bankPath, test_.bankTextLength, header, test_.workFolder,
                                       progress);
    const size_t kept = std::min(result.media.size(), static_cast<size_t>(kMediaSlots));
    for (size_t c = 0; c < kept; ++c) {
        test_.mediaNames.push_back(result.media[c].name);
        test_.mediaFiles.push_back(result.media[c].file);
    }
    if (progressWindow) progressWindow->hide();
    if (result.damaged) {
        // A sealed bank altered since it was opened: its copies are gone, and so is the bank.
        test_.mediaNames.clear();
        test_.mediaFiles.clear();
        test_.testList.clear();
        test_.questionFileList.clear();
        test_.preTestFileList.clear();
        bankBytes_.reset();
        setRunState(stateIdle);
        sayMessage("xSealedBankDamaged");
        Dialogs::warningOk(
            this, namedText("SealedBankDamaged").replace(QLatin1String("%1"), fromPath(test_.bankPath)));
        return false;
    }
    if (result.spaceNeeded > 0) {
        const QString megabytes = QString::number((result.spaceNeeded + (1 << 20) - 1) >> 20);
        Dialogs::warningOk(this, namedText("HardenWorkFolderFull").arg(megabytes) + '\n' +
                                     fromPath(test_.workFolder));
    } else if (result.overlapping) {
        showLanguageMessage(LanguageText::NotABankCaption, LanguageText::NotABank, test_.bankPath);
    } else if (!result.missing.empty()) {
        // Once per bank, naming the files the pages will miss.
        QString names;
        for (size_t i = 0; i < result.missing.size() && i < kMissingNamesShown; ++i)
            names += '\n' + toDisplayText(result.missing[i]);
        if (result.missing.size() > kMissingNamesShown) names += QStringLiteral("\n…");
        Dialogs::warningOk(this, namedText("HardenBankDamaged") + names);
    }
    return true;
}

bool TMainForm::fitWindowToPages(int width, int height) {
    // The page plus the frame and the menu bar, so that Finish and the slider stay on screen.
    const QSize desktop = desktopSize(this);
    const QSize decoration = (frameGeometry().size() - clientSize()).expandedTo(QSize(0, 0));
    if (desktop.width() < width + decoration.width() || desktop.height() < height + decoration.height()) {
        sayMessage(spokenKey(LanguageText::ScreenTooSmall));
        Dialogs::plain(this, languageText(LanguageText::ScreenTooSmall));
        return false;
    }
    setClientSize(width, height);
    return true;
}
