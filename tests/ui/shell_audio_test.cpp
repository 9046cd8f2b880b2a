// Spoken messages: what sayMessage remembers, what Tell Me plays, which file
// serves a key, and the hint handler that points Tell Me at a control's hint.
#include "media/ui/soundoutput.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "shell/ui/windows.h"
#include "support/uitest.h"
#include "widgets/ui/colorbutton.h"
#include "widgets/ui/qtext.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Plays spoken messages from small made-up sound files and checks the name of the file the sound
// player holds, so nothing has to be heard. Each case gets its own sandbox as program folder, with
// the files in "ExSounds" named after the message key. A key reaches Tell Me through sayMessage,
// setTellMeKey or a control's hint, and the Tell Me action or F2 then looks up the file for it.
class SpokenMessages : public testing::Test {
protected:
    void SetUp() override {
        windows = kx::createWindows({});
        main = windows.mainForm.get();
        main->setProgramFolder(sandbox.folder());
        std::filesystem::create_directories(sounds());
    }
    std::filesystem::path sounds() const { return sandbox.folder() / "ExSounds"; }
    // Files whose first bytes fit their kind, as the media check wants.
    void addWav(const std::string& key) const { std::ofstream(sounds() / (key + ".wav")) << "RIFF....WAVE"; }
    void addMp3(const std::string& key) const { std::ofstream(sounds() / (key + ".mp3")) << "\xFF\xF3...."; }
    QString played() const { return main->soundPlayer().currentFile(); }
    QString soundFile(const std::string& name) const { return kx::fromPath(sounds() / name); }

    // Declared before the windows, so it is destroyed after them and the folder outlives the
    // player that uses it.
    kxtest::PlayerSandbox sandbox;
    kx::PlayerWindows windows;
    // Not owned: it points into "windows" and is valid only as long as they are.
    TMainForm* main = nullptr;
};

TEST_F(SpokenMessages, OptionOffRemembersTheKeyAndTellMePlaysIt) {
    addWav("x23");
    main->sayMessage("x23");
    EXPECT_EQ(main->tellMeKey(), "x23");
    // With the option off, sayMessage only stores the key; the file is not opened until Tell Me
    // asks for it.
    EXPECT_TRUE(played().isEmpty());
    main->TellMeAudio1()->trigger();
    EXPECT_EQ(played(), soundFile("x23.wav"));
}

TEST_F(SpokenMessages, OptionOnPlaysAtOnceAndSwitchingOffStops) {
    addWav("x17");
    main->AudioMessages()->trigger();
    ASSERT_TRUE(main->AudioMessages()->isChecked());
    main->sayMessage("x17");
    EXPECT_EQ(played(), soundFile("x17.wav"));
    // The action is a toggle, so the second trigger switches the option off, which also stops the
    // sound.
    main->AudioMessages()->trigger();
    EXPECT_FALSE(main->soundPlayer().isPlaying());
}

TEST_F(SpokenMessages, WithoutASoundOutputTheCandidateIsToldOnceWhateverAsksForSound) {
    // The forced sound output is global to the program. The destructor puts it back even when an
    // ASSERT leaves the case early, so later cases are not affected.
    struct Reset {
        ~Reset() { kx::setSoundOutputForTests(std::nullopt); }
    } reset;
    addWav("x23");
    main->sayMessage("x23");
    kx::setSoundOutputForTests(true);
    main->TellMeAudio1()->trigger();
    EXPECT_FALSE(main->messageForm()->isVisible()) << "a machine with sound says nothing";

    kx::setSoundOutputForTests(false);
    // The texts are set by hand so that the message window's caption and text can be compared
    // exactly.
    main->setNamedText("NoSoundOutputCaption", "No Sound");
    main->setNamedText("NoSoundOutput", "Nothing can be heard");
    main->show();
    main->TellMeAudio1()->trigger();
    ASSERT_TRUE(main->messageForm()->isVisible());
    EXPECT_EQ(main->messageForm()->windowTitle(), "No Sound");
    EXPECT_EQ(main->messageForm()->Message->text(), "Nothing can be heard");
    EXPECT_EQ(played(), soundFile("x23.wav")) << "Tell Me still plays what it was asked for";
    main->messageForm()->hide();
    // Told once a run: neither Audio Messages nor Read Page Aloud says it again.
    main->AudioMessages()->trigger();
    main->ReadPageAloudClick();
    main->ReadPageAloudClick();
    main->TellMeAudio1()->trigger();
    EXPECT_FALSE(main->messageForm()->isVisible());
}

TEST_F(SpokenMessages, Mp3WinsOverWavAndUnfitFilesAreSkipped) {
    addWav("x20");
    addMp3("x20");
    // Both files fit their kind, so the choice of the mp3 is one of order alone.
    main->playAudioMessage("x20");
    EXPECT_EQ(played(), soundFile("x20.mp3"));

    std::ofstream(sounds() / "x21.wav") << "not a wave file";
    // Without the close, played() would still name x20.mp3 and the checks for an empty name would
    // fail.
    main->soundPlayer().close();
    main->playAudioMessage("x21");
    EXPECT_TRUE(played().isEmpty());
    // No file at all was written for this key, and the outcome is the same as for an unfit one.
    main->playAudioMessage("x99");
    EXPECT_TRUE(played().isEmpty());
}

TEST_F(SpokenMessages, F2RunsTellMeFromTheHelpWindow) {
    addWav("x55");
    main->show();
    main->sayMessage("x55");
    main->HelpExecute();
    main->setTellMeKey("x55"); // showing help said "xh0"; go back to the message
    // The help window has to be the active one, as the case is about F2 pressed there and not in
    // the main window.
    QApplication::setActiveWindow(main->helpWindow());
    kxtest::keyClick(main->helpWindow(), Qt::Key_F2);
    EXPECT_EQ(played(), soundFile("x55.wav"));
}

TEST_F(SpokenMessages, HintUnderTheMouseBecomesTheTellMeKey) {
    sandbox.writeLanguage("English (UK)", "0009 v\r\n");
    main->show();
    main->startCall();
    // The line names the control, the hint slot and the text. Moving over the control finds the
    // slot by its text and makes the slot's name the Tell Me key.
    main->applyFormText("FinishButton Hint3 Finish the test");
    main->applyFormText("MarkButton Hint Mark this page");
    main->setHintText(0, "Mark this page"); // slot 0 never takes part
    // Qt gives no mouse events to a disabled widget, so both buttons are enabled before the mouse
    // moves.
    main->FinishButton()->setEnabled(true);
    main->MarkButton()->setEnabled(true);

    kxtest::mouseMove(main->FinishButton());
    EXPECT_EQ(main->tellMeKey(), "Hint3");
    // A known key is put in first, so that a hint which must not count shows up as no change.
    main->setTellMeKey("x1");
    kxtest::mouseMove(main->MarkButton());
    EXPECT_EQ(main->tellMeKey(), "x1");
    // Of a hint in two parts, the part after the bar is matched with the slots, here again the one
    // of the Finish button.
    main->hintChanged("short|Finish the test");
    EXPECT_EQ(main->tellMeKey(), "Hint3");
}

} // namespace
