// The secondary windows driven with real clicks, and pictures of the windows
// for a person to look at (written to <build>/screenshots).
#include "shell/ui/aboutbox.h"
#include "shell/ui/backcover.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "shell/ui/progresswindow.h"
#include "shell/ui/windows.h"
#include "support/uitest.h"
#include "widgets/ui/colorbutton.h"
#include "widgets/ui/qtext.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Drives the about, help, message and back cover windows through the main window with clicks, keys
// and changes of the active window, and checks what is visible, which page is shown and which key
// is told. create() sets up the windows on the sandbox folder without running startCall, so
// nothing from start-up gets in the way, and a test shows the main window itself when it needs it.
// The last test stands apart: for each language it makes its own sandbox and windows, does run
// startCall, and saves pictures.
class WindowsTest : public testing::Test {
protected:
    // The caller gets a plain pointer; the windows member owns the form and must outlive its use.
    TMainForm* create() {
        windows = kx::createWindows({});
        windows.mainForm->setProgramFolder(sandbox.folder());
        windows.mainForm->setSplashMilliseconds(0);
        return windows.mainForm.get();
    }
    kxtest::PlayerSandbox sandbox;
    kx::PlayerWindows windows;
};

TEST_F(WindowsTest, AboutClosesAfterOneClickOnEachPageAndReopensOnTheFirst) {
    TMainForm* main = create();
    TAboutBox* about = main->aboutBox();
    about->show();
    EXPECT_EQ(about->currentPage(), 0);
    kxtest::mouseClick(about->CoverShape1);
    EXPECT_EQ(about->currentPage(), 1);
    EXPECT_TRUE(about->isVisible());
    kxtest::mouseClick(about->CoverShape2);
    EXPECT_FALSE(about->isVisible());
    // The page goes back to the first on closing, not on the next show: the box is still hidden
    // here.
    EXPECT_EQ(about->currentPage(), 0);
    EXPECT_FALSE(about->Splash->pixmap().isNull());
    EXPECT_EQ(about->Splash->size(), QSize(300, 400));
}

TEST_F(WindowsTest, LogoBesideTheProgramReplacesTheSplashPicture) {
    // The size differs from the built-in picture's 300 x 400, so the pixmap's size alone tells
    // which of the two is in use.
    QImage logo(120, 80, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(kx::fromPath(sandbox.folder() / "logoX.jpg"), "JPG"));
    TAboutBox withLogo(sandbox.folder());
    EXPECT_TRUE(withLogo.logoLoaded);
    EXPECT_EQ(withLogo.Splash->pixmap().size(), QSize(120, 80));

    // A damaged logo leaves the built-in picture.
    std::ofstream(sandbox.folder() / "logoX.jpg") << "not a picture";
    // A second box is needed because the folder is handed over in the constructor, which is where
    // the logo is looked for.
    TAboutBox damaged(sandbox.folder());
    EXPECT_FALSE(damaged.logoLoaded);
    EXPECT_EQ(damaged.Splash->pixmap().size(), QSize(300, 400));
}

TEST_F(WindowsTest, SplashLosesAndRegainsItsBorder) {
    TMainForm* main = create();
    main->aboutBox()->showAsSplash();
    EXPECT_TRUE(main->aboutBox()->isVisible());
    EXPECT_TRUE(main->aboutBox()->windowFlags() & Qt::FramelessWindowHint);
    // Qt hides a window when its flags change, so a change to the border handling can upset
    // visibility too; both are checked before and after.
    main->aboutBox()->endSplash();
    EXPECT_FALSE(main->aboutBox()->isVisible());
    EXPECT_FALSE(main->aboutBox()->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(WindowsTest, HelpPagesSayTheirKeysAndHidingSaysZero) {
    TMainForm* main = create();
    main->show();
    // Chosen while the window is still hidden, so the key told after the click must come from
    // opening it: "xh" and the page index, here xh2.
    main->helpWindow()->HelpPages->setCurrentIndex(2);
    kxtest::mouseClick(main->HelpButton());
    EXPECT_TRUE(main->helpWindow()->isVisible());
    EXPECT_EQ(main->tellMeKey(), "xh2");
    main->helpWindow()->HelpPages->setCurrentIndex(4);
    EXPECT_EQ(main->tellMeKey(), "xh4");
    main->helpWindow()->close();
    EXPECT_EQ(main->tellMeKey(), "0");
    // Opening from the menu leaves the page alone, so index 4 from before the close is still
    // current.
    main->Help2()->trigger();
    EXPECT_EQ(main->helpWindow()->HelpPages->currentIndex(), 4) << "keeps the page last shown";
}

TEST_F(WindowsTest, MessageWindowIsReplacedAndGoesWhenAnotherWindowIsActivated) {
    TMainForm* main = create();
    main->show();
    main->messageForm()->ShowMessageForm("First", "one");
    main->messageForm()->ShowMessageForm("Second", "two");
    EXPECT_TRUE(main->messageForm()->isVisible());
    EXPECT_EQ(main->messageForm()->windowTitle(), "Second");
    EXPECT_EQ(main->messageForm()->Message->text(), "two");
    // A modal window would block the main window, and the user could not dismiss the message just
    // by going back to it.
    EXPECT_FALSE(main->messageForm()->isModal());
    // The message must be active first; otherwise activating the main window would take nothing
    // away from it and the closing would not be tested.
    QApplication::setActiveWindow(main->messageForm());
    QApplication::setActiveWindow(main);
    EXPECT_FALSE(main->messageForm()->isVisible());
}

TEST_F(WindowsTest, MessageWindowIsReachedByKeyboardAndClosedByOkReturnOrEscape) {
    TMainForm* main = create();
    main->show();
    TMessageForm* message = main->messageForm();
    // Key_unknown stands for a mouse click on OK. The same form serves all four rounds, so each
    // round after the first also proves that it opens again after being closed.
    for (const auto closing : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_unknown}) {
        message->ShowMessageForm("Test Finished", "You can look through the pages.");
        // QApplication::focusWidget() is null while no window of the program is active, so this
        // has to come before the focus check and the key press.
        QApplication::setActiveWindow(message);
        ASSERT_TRUE(message->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), message->OkButton) << "the button has the focus";
        // Asks for what a screen reader would be given: the title as the name and the message text
        // as the description.
        const QAccessibleInterface* read = QAccessible::queryAccessibleInterface(message);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), QAccessible::Dialog) << "read as a dialog, not a bare pane";
        EXPECT_EQ(read->text(QAccessible::Name), "Test Finished");
        EXPECT_EQ(read->text(QAccessible::Description), "You can look through the pages.");
        if (closing == Qt::Key_unknown)
            kxtest::mouseClick(message->OkButton);
        else
            QTest::keyClick(QApplication::focusWidget(), closing);
        EXPECT_FALSE(message->isVisible()) << closing;
    }
}

TEST_F(WindowsTest, ClickOnTheBackCoverPutsTheMainWindowInFront) {
    TMainForm* main = create();
    main->show();
    main->backCoverWindow()->showCover();
    // Makes the cover active, so that the main window being active at the end can only come from
    // the click.
    QApplication::setActiveWindow(main->backCoverWindow());
    kxtest::mouseClick(main->backCoverWindow(), QPoint(5, 5));
    kxtest::settle();
    EXPECT_EQ(QApplication::activeWindow(), main);
    EXPECT_EQ(main->backCoverWindow()->windowTitle(), "Kexel");
}

TEST_F(WindowsTest, RenderedWindowsForReview) {
    for (const char* language : {"English (UK)", "Deutsch"}) {
        // Hides the fixture's sandbox of the same name-role with one per language, so no settings
        // carry over from one round to the next.
        kxtest::PlayerSandbox fresh;
        fresh.installShippedLanguage("English (UK)");
        fresh.installShippedLanguage("Deutsch");
        QSettings stored(fresh.settingsFile(), QSettings::IniFormat);
        stored.setValue("registryWarningNeeded", 0);
        // Both languages are installed in each round; this value alone decides which one the
        // windows use.
        stored.setValue("langchoice", language);
        stored.sync();
        // Declared after fresh, so the windows are destroyed before the sandbox they work in.
        auto windows = kx::createWindows({});
        TMainForm* main = windows.mainForm.get();
        main->setProgramFolder(fresh.folder());
        main->setSplashMilliseconds(0);
        main->show();
        main->startCall();
        // No bank is open, so the two buttons are enabled by hand to be pictured in their usable
        // state.
        main->AutoPlay()->setEnabled(true);
        main->FinishButton()->setEnabled(true);
        // The first two letters in lower case, "en" or "de", keep one language's pictures from
        // overwriting the other's.
        const QString suffix = QString::fromLatin1(language).left(2).toLower();
        EXPECT_FALSE(kxtest::saveScreenshot(main, "main_" + suffix).isEmpty());
        // popup() returns at once, while exec() would wait for a choice and the picture would
        // never be taken. Each menu is hidden again before the next opens.
        main->File1Menu()->popup(main->mapToGlobal(QPoint(0, 0)));
        kxtest::saveScreenshot(main->File1Menu(), "menu_file_" + suffix);
        main->File1Menu()->hide();
        main->Help1Menu()->popup(main->mapToGlobal(QPoint(0, 0)));
        kxtest::saveScreenshot(main->Help1Menu(), "menu_help_" + suffix);
        main->Help1Menu()->hide();
        main->View1Menu()->popup(main->mapToGlobal(QPoint(0, 0)));
        kxtest::saveScreenshot(main->View1Menu(), "menu_options_" + suffix);
        main->View1Menu()->hide();

        main->aboutBox()->show();
        kxtest::saveScreenshot(main->aboutBox(), "about1_" + suffix);
        // The page is turned directly, without a click on the cover.
        main->aboutBox()->PageControl1->setCurrentIndex(1);
        kxtest::saveScreenshot(main->aboutBox(), "about2_" + suffix);
        main->aboutBox()->hide();
        for (int page = 0; page < main->helpWindow()->HelpPages->count(); ++page) {
            main->helpWindow()->HelpPages->setCurrentIndex(page);
            main->helpWindow()->show();
            kxtest::saveScreenshot(main->helpWindow(), QString("help%1_").arg(page) + suffix);
        }
        // The texts come from the loaded language file, so the picture shows how the window copes
        // with their length in each language.
        main->messageForm()->ShowMessageForm(main->languageText(15), main->languageText(16));
        kxtest::saveScreenshot(main->messageForm(), "message_" + suffix);
        main->progressWindow()->ProgressLabel->setText(main->languageText(82));
        // No task is running, so the label and the bar are filled in by hand.
        main->progressWindow()->ProgressBar->setValue(40);
        main->progressWindow()->show();
        kxtest::saveScreenshot(main->progressWindow(), "progress_" + suffix);
    }
}

} // namespace
