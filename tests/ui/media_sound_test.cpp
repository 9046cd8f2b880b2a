// The one sound player with real sounds: one sound at a time, recordings of
// spoken messages (".mp3" before ".wav"), the Audio Messages option, Tell Me,
// damaged files, speech for keys without a recording and Read Page Aloud.
#include "layers_testkit.h"
#include "media_testkit.h"

#include "media/ui/speechvoice.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/mainform.h"
#include "shell/ui/settings.h"
#include "shell/ui/windows.h"
#include "support/uitest.h"
#include "widgets/ui/qtext.h"

#include <QAction>
#include <QTest>
#include <fstream>

namespace {

using kxtest::Media;

// Fixture for sounds played through a whole set of program windows. The samples are made once per
// suite in one temporary folder; each test gets its own sandbox folder and windows. A test puts
// recordings into ExSounds with record(), acts through main, and reads the outcome back with
// played() and playing(). Speech derives from it and adds texts to speak.
class SoundPlayback : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The && chain needs this order: the two damaged files are cut from tone.mp3, so that must
        // exist first. cut.mp3 is its first 900 bytes with nothing added, junk.mp3 its first 2
        // bytes followed by 40000 filler bytes. One failure leaves ready false, and each test is
        // then skipped.
        media = std::make_unique<QTemporaryDir>();
        const std::string base = media->path().toStdString() + "/";
        ready = kxtest::gstLaunchAvailable() && kxtest::makeMedia(Media::Wav, base + "tone.wav", 3) &&
                kxtest::makeMedia(Media::Mp3, base + "tone.mp3", 3) &&
                kxtest::writeDamaged(base + "tone.mp3", base + "cut.mp3", 900, 0) &&
                kxtest::writeDamaged(base + "tone.mp3", base + "junk.mp3", 2, 40000);
    }
    static void TearDownTestSuite() { media.reset(); }

    // On a skip this returns before the windows exist and main stays null, so a derived SetUp has
    // to check IsSkipped() before it uses main. Otherwise main is borrowed from windows, which
    // keeps the ownership.
    void SetUp() override {
        if (!ready) GTEST_SKIP() << "gst-launch-1.0 (gstreamer1.0-tools) could not make the test sounds";
        windows = kx::createWindows({});
        main = windows.mainForm.get();
        main->setProgramFolder(sandbox.folder());
        std::filesystem::create_directories(sounds());
    }
    static std::string sample(const std::string& name) { return media->path().toStdString() + "/" + name; }
    std::filesystem::path sounds() const { return sandbox.folder() / "ExSounds"; }
    // The key has to carry its extension, as in "x23.mp3". copy_file throws if the target exists,
    // so a key with the same extension can be recorded once per test.
    void record(const std::string& key, const std::string& sampleName) const {
        std::filesystem::copy_file(sample(sampleName), sounds() / key);
    }
    // Names the file the player holds, which stays set after a stop. It doesn't show that anything
    // is sounding; that takes playing() as well.
    QString played() const { return main->soundPlayer().currentFile(); }
    bool playing() const { return main->soundPlayer().isPlaying(); }
    // trigger() acts like a click and runs the menu item's handler, where setChecked() would only
    // change the mark. As it flips the state, it may be called only when the wanted state differs.
    void setAudioMessages(bool on) {
        if (main->AudioMessages()->isChecked() != on) main->AudioMessages()->trigger();
    }

    static inline std::unique_ptr<QTemporaryDir> media;
    static inline bool ready = false;
    // Declared before windows, so it is destroyed after them and the folder outlives the form that
    // works in it.
    kxtest::PlayerSandbox sandbox;
    kx::PlayerWindows windows;
    TMainForm* main = nullptr;
};

// The file name is checked straight after each call, since the player takes the new file at once.
// Playing is waited for when a sound starts, but must be over immediately after "0".
TEST_F(SoundPlayback, OneSoundAtATime) {
    record("x23.mp3", "tone.mp3");
    setAudioMessages(true);
    main->playSoundFile(sample("tone.wav"));
    ASSERT_TRUE(kxtest::waitFor([&] { return playing(); }));
    // A message said while the page sound plays ends the page sound.
    main->sayMessage("x23");
    EXPECT_EQ(played(), kx::fromPath(sounds() / "x23.mp3"));
    EXPECT_TRUE(kxtest::waitFor([&] { return playing(); }));
    main->playSoundFile("0");
    EXPECT_FALSE(playing());
    EXPECT_EQ(played(), kx::fromPath(sounds() / "x23.mp3")) << "\"0\" stops without closing";
}

// The MP3 is added between two calls for the same key, so the second call has to look in the
// folder again and can't reuse its first answer. playAudioMessage() is called without touching the
// Audio Messages option.
TEST_F(SoundPlayback, RecordedMp3WinsOverWav) {
    record("x40.wav", "tone.wav");
    main->playAudioMessage("x40");
    EXPECT_EQ(played(), kx::fromPath(sounds() / "x40.wav"));
    record("x40.mp3", "tone.mp3");
    main->playAudioMessage("x40");
    EXPECT_EQ(played(), kx::fromPath(sounds() / "x40.mp3"));
    EXPECT_TRUE(kxtest::waitFor([&] { return playing(); }));
}

// The saved options are read back right after each click, so the handler has to store the choice
// itself and not leave it for the program's end.
TEST_F(SoundPlayback, SwitchingMessagesOffStopsAPageSoundAndIsKept) {
    setAudioMessages(true);
    EXPECT_TRUE(kx::Settings::readOptions().audioMessages);
    main->playSoundFile(sample("tone.wav"));
    ASSERT_TRUE(kxtest::waitFor([&] { return playing(); }));
    main->AudioMessages()->trigger();
    EXPECT_FALSE(main->AudioMessages()->isChecked());
    EXPECT_FALSE(playing());
    EXPECT_FALSE(kx::Settings::readOptions().audioMessages);
    // Switching it on again starts nothing.
    main->AudioMessages()->trigger();
    EXPECT_FALSE(playing());
}

// With the option off sayMessage() plays nothing but still remembers its key, and Tell Me then
// plays that key. Only a WAV is recorded, so this also covers the second choice of file type.
TEST_F(SoundPlayback, TellMePlaysTheLastMessageWithTheOptionOff) {
    record("x23.wav", "tone.wav");
    setAudioMessages(false);
    main->sayMessage("x23");
    EXPECT_TRUE(played().isEmpty());
    main->TellMeAudio1()->trigger();
    EXPECT_EQ(played(), kx::fromPath(sounds() / "x23.wav"));
    EXPECT_TRUE(kxtest::waitFor([&] { return playing(); }));
}

// FormDeactivate() is called directly, so the test doesn't depend on a window manager moving the
// focus. Leaving the window ends the sound; hiding it afterwards sets the Tell Me key back to "0".
TEST_F(SoundPlayback, HelpWindowStopsTheSoundWhenLeftAndSaysZeroWhenClosed) {
    main->show();
    main->HelpExecute();
    EXPECT_EQ(main->tellMeKey(), "xh0");
    main->playSoundFile(sample("tone.wav"));
    ASSERT_TRUE(kxtest::waitFor([&] { return playing(); }));
    main->helpWindow()->FormDeactivate();
    EXPECT_FALSE(playing());
    main->helpWindow()->hide();
    EXPECT_EQ(main->tellMeKey(), "0");
}

TEST_F(SoundPlayback, DamagedSoundsEndQuietlyAndTheNextOnePlays) {
    for (const char* name : {"cut.mp3", "junk.mp3"}) {
        SCOPED_TRACE(name);
        main->playSoundFile(sample(name));
        // Ends (cut short) or closes its device (undecodable); never sticks or crashes.
        EXPECT_TRUE(kxtest::waitFor([&] { return !playing(); }, 10000));
        // The same player must recover from the bad file without being made anew. The "0" after it
        // stops the tone, so the next file starts from silence.
        main->playSoundFile(sample("tone.wav"));
        EXPECT_TRUE(kxtest::waitFor([&] { return playing(); }));
        main->playSoundFile("0");
    }
}

// ---- speech --------------------------------------------------------------

class Speech : public SoundPlayback {
protected:
    // The engine is looked for first, so no windows are built when nothing can speak. GTEST_SKIP
    // in the base only leaves the base's SetUp, hence the IsSkipped() check: without it the lines
    // below would use a null main.
    void SetUp() override {
        if (!kx::SpeechVoice::available())
            GTEST_SKIP() << "no speech engine installed (qt6-speech-flite-plugin): nothing to speak with";
        SoundPlayback::SetUp();
        if (IsSkipped()) return;
        // Each text is stored under the number or name that its key carries: 23 is reached by
        // "x23", ResultsSaveFailed by "xResultsSaveFailed" and hint 3 by "Hint3". The German text
        // is given as single-byte text, with E4 for the umlaut, and is expected back as proper
        // Unicode.
        main->setLanguageText(23, "Please choose an answer.");
        main->setLanguageText(31, "Bitte w\xE4hlen Sie.");
        main->setNamedText("ResultsSaveFailed", "The results were not saved.");
        main->setHintText(3, "Hold the mouse button down");
    }
    // The last text handed to the voice. It is kept after the sentence ends, so an unchanged value
    // shows that nothing new was spoken.
    QString spoken() const { return main->speech().lastText(); }
};

TEST_F(Speech, KeysWithoutARecordingSpeakTheirText) {
    // Qt 6 ignores trigger() on an action that was explicitly disabled, so the item is enabled
    // here for the press below.
    main->TellMeAudio1()->setEnabled(true);
    main->sayMessage("x23");
    EXPECT_TRUE(spoken().isEmpty()) << "the option is off";
    main->TellMeAudio1()->trigger();
    EXPECT_EQ(spoken(), "Please choose an answer.");

    struct Case {
        const char* key;
        QString text;
    };
    const Case cases[] = {
        {"x31", QString::fromUtf8("Bitte w\xC3\xA4hlen Sie.")},
        {"xResultsSaveFailed", "The results were not saved."},
        {"Hint3", "Hold the mouse button down"},
    };
    // playAudioMessage() speaks although the option is still off; of the two calls only
    // sayMessage() obeys the option.
    for (const Case& c : cases) {
        main->playAudioMessage(c.key);
        EXPECT_EQ(spoken(), c.text) << c.key;
    }
    // The key "xh1" takes its words from a control of the help window and not from the language
    // texts. The expected value is read back from that control.
    main->helpWindow()->HelpAutoPlay->setText("Auto Play plays each page's sound.");
    main->playAudioMessage("xh1");
    EXPECT_EQ(spoken(), main->helpWindow()->HelpAutoPlay->text());
}

// The first sentence only sets a known last text. When "x31", which has both a text and a
// recording, leaves that value unchanged, the recording was chosen over the voice.
TEST_F(Speech, RecordingsWinAndSoundsEndSpeech) {
    main->playAudioMessage("x23");
    ASSERT_EQ(spoken(), "Please choose an answer.");
    record("x31.wav", "tone.wav");
    main->playAudioMessage("x31");
    EXPECT_EQ(spoken(), "Please choose an answer.") << "the recording plays, nothing is spoken";
    EXPECT_EQ(played(), kx::fromPath(sounds() / "x31.wav"));
    // Unknown keys and "0" say nothing and leave the sound alone.
    main->playAudioMessage("0");
    main->playAudioMessage("x999");
    EXPECT_EQ(spoken(), "Please choose an answer.");
}

// With the ExSounds folder gone, speech alone has to keep the three menu items enabled after the
// start.
TEST_F(Speech, MenuItemsStayAvailableWithoutRecordings) {
    std::filesystem::remove_all(sounds());
    sandbox.writeLanguage("English (UK)", "0009 v\r\n");
    main->show();
    main->startCall();
    EXPECT_TRUE(main->AudioMessages()->isEnabled());
    EXPECT_TRUE(main->TellMeAudio1()->isEnabled());
    EXPECT_TRUE(main->ReadPageAloud1()->isEnabled());
}

// Without an audio device the engine fails each sentence; the next one must
// still be asked of the same engine (a new engine beside the old one brought
// down the Flite plug-in's thread).
TEST_F(Speech, SpeakingAgainAfterAFailedSentence) {
    // The wait runs the event loop, so a failure can arrive before the next request. The keys
    // alternate because the last text must change from that of "x31" back to that of "x23"; the
    // same key twice running couldn't show that the last request got through.
    for (const char* key : {"x23", "x31", "x23"}) {
        main->playAudioMessage(key);
        QTest::qWait(300);
    }
    EXPECT_EQ(spoken(), "Please choose an answer.");
}

// Needs neither windows nor an engine, so it is a plain test that runs even where Speech is
// skipped. A name that matches no language gives the C locale.
TEST(SpeechLanguage, LanguageFileNamesFindTheirLocale) {
    EXPECT_EQ(kx::localeOfLanguageName("Deutsch").language(), QLocale::German);
    EXPECT_EQ(kx::localeOfLanguageName("English (UK)").territory(), QLocale::UnitedKingdom);
    EXPECT_EQ(kx::localeOfLanguageName("English").language(), QLocale::English);
    // The literal is split because a hex escape takes in each hex digit that follows: the "a" of
    // "ais" would become part of \xA7.
    EXPECT_EQ(kx::localeOfLanguageName(QString::fromUtf8("Fran\xC3\xA7"
                                                         "ais"))
                  .language(),
              QLocale::French);
    EXPECT_EQ(kx::localeOfLanguageName("Klingon"), QLocale::c());
}

TEST_F(Speech, ReadPageAloudReadsTextsInReadingOrderThenAnswerNames) {
    main->show();
    main->page().setLayerFactory(std::make_unique<kxtest::StubFactory>());
    const std::string subtitle = "<TextIsSubtitle>1</TextIsSubtitle>";
    // The blocks are written out of order on purpose. Sorted by top and then left, the texts are
    // Question one (10), Spoken words (60), Left column (100, at 20) and Right column (100, at
    // 300); the buttons follow as Canberra (150) and Ottawa (200). The subtitle is left out until
    // Subtitles is switched on.
    const std::string pageA = kxtest::textBlock("Right column", 5, 300, 100, 200, 20) +
                              kxtest::textBlock("Question one", 5, 20, 10, 300, 20) +
                              kxtest::textBlock("Left column", 5, 20, 100, 200, 20) +
                              kxtest::textBlock("Spoken words", 5, 20, 60, 200, 20, subtitle) +
                              kxtest::buttonBlock("Ottawa", 6, 20, 200) +
                              kxtest::buttonBlock("Canberra", 6, 20, 150);
    main->page().buildPage(pageA);
    main->ReadPageAloud1()->trigger();
    EXPECT_TRUE(main->readingPageAloud());
    EXPECT_EQ(spoken(), "Question one. Left column. Right column. Canberra. Ottawa");
    main->ReadPageAloud1()->trigger();
    EXPECT_FALSE(main->readingPageAloud()) << "pressed again: stops";

    main->Subtitles()->trigger();
    main->ReadPageAloud1()->trigger();
    EXPECT_EQ(spoken(), "Question one. Spoken words. Left column. Right column. Canberra. Ottawa");

    // Another page ends the reading.
    main->page().clearPage();
    EXPECT_FALSE(main->readingPageAloud());
}

} // namespace
