// The demo bank's sound and video page in the real window, with its sounds
// and movies made as the build makes them: the page sound, the page movie
// with its play bar, the feedback movie once the page is marked, and Read
// Page Aloud over all of it. The grabs land in <build>/screenshots for
// a look.
#include "bank_testkit.h"
#include "layers_testkit.h"
#include "media_testkit.h"

#include "layers/ui/kxvideo.h"
#include "media/ui/movieplayer.h"
#include "support/uitest.h"

#include "widgets/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"

#include <QMediaPlayer>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

namespace {

namespace fs = std::filesystem;

class DemoMedia : public kxtest::BankFlowTest {};

TEST_F(DemoMedia, SoundAndVideoPage) {
    if (!kxtest::gstLaunchAvailable()) GTEST_SKIP() << "gst-launch-1.0 (gstreamer1.0-tools) is not installed";
    const fs::path source = root / "demo";
    fs::copy(fs::path(KX_FIXTURES_DIR) / ".." / ".." / "demo", source, fs::copy_options::recursive);
    QProcess make;
    make.start("bash", {QStringLiteral(KX_FIXTURES_DIR "/../../scripts/make-demo-media.sh"),
                        kx::fromPath(source / "media")});
    ASSERT_TRUE(make.waitForFinished(60000) && make.exitCode() == 0)
        << make.readAllStandardError().toStdString();
    const fs::path bank = root / "Demo.kxb";
    const kx::BankSource packed = kxtest::packBankSource(source, bank);
    ASSERT_TRUE(packed.content) << packed.error;

    startPlayer();
    ASSERT_TRUE(kxtest::packShippedLanguage(main->programFolder(), "English (UK)"));
    main->loadLanguageFile();
    main->page().setLayerFactory(std::make_unique<kxtest::StubFactory>()); // real movies, stand-in panels
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    main->handleHandOff("<p1>openShellCall</p1><p2>" + bank.string() + "</p2>");
    kxtest::settle();
    main->startTest();
    ASSERT_EQ(main->test().runState, kx::stateTest);

    // The last page is the sound and video page.
    main->questionSlider()->setValue(main->test().lastQuestion);
    kxtest::settle(); // movies open from the event loop
    ASSERT_EQ(kx::getTagValue(main->test().currentPage, "questionAudioAbs"), "page-chime.wav");
    const auto chime =
        std::find(main->test().mediaNames.begin(), main->test().mediaNames.end(), "page-chime.wav");
    ASSERT_NE(chime, main->test().mediaNames.end());
    EXPECT_EQ(main->soundPlayer().currentFile(),
              kx::fromPath(main->test().workFolder /
                           main->test().mediaFiles[chime - main->test().mediaNames.begin()]));
    EXPECT_TRUE(kxtest::waitFor([&] { return main->soundPlayer().isPlaying(); }));

    auto* pageMovie = dynamic_cast<kx::kxVideo*>(main->page().videoLayers()[0].get());
    ASSERT_TRUE(pageMovie && pageMovie->movie());
    EXPECT_EQ(pageMovie->panel()->geometry(), QRect(400, 96, 320, 222));
    EXPECT_TRUE(pageMovie->movie()->isPlaying());
    EXPECT_TRUE(kxtest::waitFor([&] { return pageMovie->movie()->mediaPlayer()->position() > 1500; }));
    kxtest::saveScreenshot(main, QStringLiteral("media_demo_page_video"));

    // Full marks show the panel with its own movie, which starts at once.
    auto* feedbackMovie = dynamic_cast<kx::kxVideo*>(main->page().videoLayers()[1].get());
    ASSERT_TRUE(feedbackMovie);
    EXPECT_FALSE(feedbackMovie->panel());
    kxtest::clickAt(main->page().canvas(), QPoint(70, 120)); // "A ball"
    main->MarkButton()->setEnabled(true);
    kxtest::mouseClick(main->MarkButton());
    kxtest::settle();
    ASSERT_TRUE(feedbackMovie->movie());
    EXPECT_TRUE(feedbackMovie->movie()->isPlaying());
    EXPECT_TRUE(kxtest::waitFor([&] { return feedbackMovie->movie()->mediaPlayer()->position() > 1000; }));
    kxtest::saveScreenshot(main, QStringLiteral("media_demo_feedback_video"));

    if (kx::SpeechVoice::available()) {
        main->ReadPageAloud1()->trigger();
        EXPECT_TRUE(main->speech().lastText().startsWith(
            "Sound and video. Watch the movie. What moves across the screen? A ball. A train. Well done!"))
            << main->speech().lastText().toStdString();
    }

    // Leaving the page lets go of both movies.
    QPointer<kx::MoviePlayer> movie = pageMovie->movie();
    main->questionSlider()->setValue(main->test().lastQuestion - 1);
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->mediaPlayer()->source().isEmpty());

    // Finishing on the page while its movie plays: the reports come and the movie stops.
    main->questionSlider()->setValue(main->test().lastQuestion);
    kxtest::settle();
    auto* shownAgain = dynamic_cast<kx::kxVideo*>(main->page().videoLayers()[0].get());
    ASSERT_TRUE(shownAgain && shownAgain->movie());
    QPointer<kx::MoviePlayer> playing = shownAgain->movie();
    EXPECT_TRUE(kxtest::waitFor([&] { return playing && playing->mediaPlayer()->position() > 500; }));
    kx::Dialogs::setNextAnswer(kx::Dialogs::Answer::Yes);
    kxtest::mouseClick(main->FinishButton());
    kxtest::settle();
    EXPECT_TRUE(kx::isFinished(main->test().runState));
    EXPECT_TRUE(!playing || !playing->isPlaying()) << "the movie stopped with the test";
}

} // namespace
