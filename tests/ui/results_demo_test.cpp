// The demo bank finished in the player with the shipped English texts: both
// reports rendered and printed, the results saved, reopened and paged through.
// With KX_RENDER_DIR set the reports are also saved there as PNG and PDF.
#include "bank_testkit.h"

#include "results/resultsfile.h"
#include "results/ui/reportview.h"

#include <QAction>
#include <QPrinter>
#include <QScrollBar>
#include <QTextEdit>

namespace {

using namespace kxtest;
using kx::Dialogs;

class DemoFinishTest : public BankFlowTest {
protected:
    // Builds the player by hand so that the shipped language is in place when startCall() runs.
    // The folder is packed first, then the windows are made and pointed at it, and the call comes
    // last. The boxes recorded during the start are cleared.
    void startWithShippedLanguage() {
        const fs::path programFolder = root / "prog";
        fs::create_directories(programFolder / "ExLang");
        ASSERT_TRUE(packShippedLanguage(programFolder, "English (UK)"));
        windows = kx::createWindows({});
        // The windows object keeps ownership; main is a plain pointer into it and is valid only as
        // long as windows holds the form.
        main = windows.mainForm.get();
        main->setProgramFolder(programFolder);
        main->setSplashMilliseconds(0);
        main->startCall();
        main->show();
        clearShown();
    }
    // An unset or empty KX_RENDER_DIR both give an empty array, and the output then goes to the
    // test's own root folder.
    QString outputFolder() const {
        const QByteArray dir = qgetenv("KX_RENDER_DIR");
        return dir.isEmpty() ? kx::fromPath(root) : QString::fromLocal8Bit(dir);
    }
};

TEST_F(DemoFinishTest, FinishPrintSaveAndReopen) {
    startWithShippedLanguage();
    const fs::path bank = root / "banks" / "Demo.kxb";
    fs::create_directories(bank.parent_path());
    ASSERT_TRUE(packDemoBank(bank).error.empty());
    main->loadBank(bank);
    ASSERT_EQ(main->test().runState, kx::statePreTest);
    main->startTest();
    ASSERT_EQ(main->test().runState, kx::stateTest);

    // The answer is queued before the call because the confirmation is opened and answered inside
    // FinishButtonClick().
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    main->FinishButtonClick();
    ASSERT_EQ(main->test().runState, kx::stateFinished);
    // View 3 means that both reports exist and the summary is in front, so the first print below
    // is the summary.
    ASSERT_EQ(main->test().resultsView, 3);
    ASSERT_TRUE(main->summaryReport() && main->detailedReport());
    EXPECT_TRUE(main->summaryReport()->isVisible());
    // Both texts are kept to be compared with the reports rebuilt from the saved file.
    const QString summaryText = main->summaryReport()->toPlainText();
    EXPECT_TRUE(summaryText.contains(QStringLiteral("Keep practising"))) << summaryText.toStdString();
    const QString detailedText = main->detailedReport()->toPlainText();
    EXPECT_TRUE(detailedText.startsWith(QStringLiteral("Kexel demonstration test")))
        << detailedText.toStdString();
    EXPECT_TRUE(detailedText.contains(QStringLiteral("Geography")));

    // With the PDF format set, printing writes to the named output file and needs no real printer.
    main->printer()->setOutputFormat(QPrinter::PdfFormat);
    const QString out = outputFolder();
    main->summaryReport()->grab().save(out + QStringLiteral("/demo_summary.png"));
    main->printer()->setOutputFileName(out + QStringLiteral("/demo_summary.pdf"));
    Dialogs::setNextAnswer(Dialogs::Answer::Ok);
    main->Print1Click();
    // Triggering this action brings the detailed report to the front, and the second print then
    // takes that one. The output name is changed as well, or the summary's PDF would be
    // overwritten.
    main->DetailedResults1()->trigger();
    main->detailedReport()->grab().save(out + QStringLiteral("/demo_detailed.png"));
    main->printer()->setOutputFileName(out + QStringLiteral("/demo_detailed.pdf"));
    Dialogs::setNextAnswer(Dialogs::Answer::Ok);
    main->Print1Click();
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/demo_detailed.pdf")));

    const fs::path results = root / "banks" / "demo-results.kxr";
    Dialogs::setNextFileName(kx::fromPath(results));
    // Saving moves the player from the finished state to the results state. The file name queued
    // above answers the file dialog.
    main->SaveResults1Click();
    ASSERT_EQ(main->test().runState, kx::stateResults);

    // Clearing first makes the empty box list below prove that reopening raised no message.
    clearShown();
    main->openResultsFile(results);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(main->test().runState, kx::stateResults);
    EXPECT_TRUE(main->questionSlider()->isEnabled());
    EXPECT_EQ(main->summaryReport()->toPlainText(), summaryText);
    EXPECT_EQ(main->detailedReport()->toPlainText(), detailedText);
    // Position 0 holds the report, so 1 is the first question: the summary must be hidden and a
    // page loaded.
    main->questionSlider()->setValue(1);
    EXPECT_FALSE(main->summaryReport()->isVisible());
    EXPECT_FALSE(main->test().currentPage.empty());
    main->grab().save(out + QStringLiteral("/demo_reopened_page1.png"));
}

} // namespace
