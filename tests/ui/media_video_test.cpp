// The movie layer on a real page: panels at their rectangles on the page or
// on a feedback panel, the start rules, showing again, release, and the notes
// that a movie which cannot be shown leaves in the page record, whenever its
// failure arrives.
#include "layers_testkit.h"
#include "media_testkit.h"
#include "support/uitest.h"

#include "layers/ui/kxvideo.h"
#include "media/ui/movieplayer.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoSink>
#include <fstream>

namespace {

using kxtest::Media;

// The page's host with answers a test can steer. The page asks it for the Auto Play state and the
// note texts, and reports each changed record to it. The tests set autoPlay before they build a
// page and look through recordsSeen afterwards.
class VideoHost : public kxtest::TestHost {
public:
    bool autoPlay = true;
    // The records in the order they were reported, so back() is the newest. It grows over several
    // builds until a test clears it.
    std::vector<std::string> recordsSeen;
    bool autoPlayOn() const override { return autoPlay; }
    // MediaNote supplies the name of the tag that a note is stored under, the two others supply
    // the note's words. hasNote() looks for that same tag name, so the two must be changed
    // together. Other texts come back empty.
    std::string rawLanguageText(kx::LanguageText text) const override {
        switch (text) {
        case kx::LanguageText::MediaNote:
            return "mediaNote";
        case kx::LanguageText::FlashNotAvailable:
            return "no Flash player";
        case kx::LanguageText::MovieCannotPlay:
            return "movie cannot be played";
        default:
            return {};
        }
    }
    void currentPageChanged(const std::string& page) override { recordsSeen.push_back(page); }
};

// Stand-in panels from the test kit; movies are the real layer.
struct VideoPage {
    // The member order matters: page is built on host and window, and as the last member it is
    // destroyed first, while both still exist.
    VideoHost host;
    QWidget window;
    std::unique_ptr<kx::QuestionPage> page;

    explicit VideoPage(const std::string& folder) {
        host.folder = folder;
        window.resize(632, 434);
        page = std::make_unique<kx::QuestionPage>(host, &window);
        page->canvas()->setGeometry(0, 0, 632, 407);
        page->setLayerFactory(std::make_unique<kxtest::StubFactory>());
        window.show();
    }
    // The record is set before the build because a movie can add its note while the page is being
    // built, as the Flash test expects. Set afterwards, the plain question text would replace the
    // record with the note.
    void build(const std::string& questionFile) {
        page->clearPage();
        page->setCurrentPage(questionFile);
        page->buildPage(questionFile);
    }
    // Null when the slot holds no layer or one of another type, so a test asserts the result
    // before it relies on it. Slots count from 0.
    kx::kxVideo* video(int slot = 0) const {
        return dynamic_cast<kx::kxVideo*>(page->videoLayers()[slot].get());
    }
};

// Question text for one movie. The defaults mean a movie on the page itself (feedback "0") that
// starts by itself without controls. The rectangle is fixed at 40, 30, 320 x 240, and the start
// rules test checks those numbers. Tests pass bare file names; the folder is in host.folder.
std::string videoBlock(const std::string& file, const std::string& feedback = "0", int autoStart = 1,
                       int showControls = 0) {
    return "<kxVideo><feedback>" + feedback + "</feedback><VideoLeft>40</VideoLeft><VideoTop>30</VideoTop>" +
           "<VideoWidth>320</VideoWidth><VideoHeight>240</VideoHeight><videoFilePathAbs>" + file +
           "</videoFilePathAbs><videoAutoStart>" + std::to_string(autoStart) +
           "</videoAutoStart><videoShowControls>" + std::to_string(showControls) +
           "</videoShowControls></kxVideo>";
}

// A feedback panel whose id "fb" is what a movie block names to be placed on it. In the tests it
// opens when the page is marked.
const std::string kPanel =
    "<kxFeedback><id>fb</id><FeedbackCriteria>5</FeedbackCriteria><FeedbackLeft>300</FeedbackLeft>"
    "<FeedbackTop>20</FeedbackTop><FeedbackWidth>330</FeedbackWidth><FeedbackHeight>300"
    "</FeedbackHeight></kxFeedback>";

// Compares the whole content of the tag, so a second note added to the first would not match.
bool hasNote(const std::string& record, const std::string& note) {
    return kx::getTagValue(record, "mediaNote") == note;
}

// Fixture with one set of clips for the suite and a new page in its own window for each test.
// Tests build a page, let the event loop run with settle() and then look at the layer, its player
// and the record.
class MovieLayer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        const std::string base = folder->path().toStdString() + "/";
        // The damaged files need the good clips, so they come last in the chain. damaged.ogv keeps
        // 200 real bytes before 20000 bytes of filler and still begins like a movie; junk.webm
        // keeps none and is filler from the first byte.
        ready = kxtest::gstLaunchAvailable() && kxtest::makeMedia(Media::OggVideo, base + "clip.ogv", 2) &&
                kxtest::makeMedia(Media::WebmVideo, base + "clip.webm", 2) &&
                kxtest::writeDamaged(base + "clip.ogv", base + "damaged.ogv", 200, 20000) &&
                kxtest::writeDamaged(base + "clip.webm", base + "junk.webm", 0, 30000);
        // FWS is the signature that opens an uncompressed Flash file, followed by a version byte.
        // The rest needs no valid content, as the movie is not expected to be opened.
        std::ofstream(base + "movie.swf") << "FWS\x09junk";
    }
    static void TearDownTestSuite() { folder.reset(); }
    void SetUp() override {
        if (!ready) GTEST_SKIP() << "gst-launch-1.0 (gstreamer1.0-tools) could not make the test movies";
        f = std::make_unique<VideoPage>(folder->path().toStdString() + "/");
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline bool ready = false;
    std::unique_ptr<VideoPage> f;
};

TEST_F(MovieLayer, StartRulesOnThePageAndOnAFeedbackPanel) {
    struct Case {
        bool autoPlay;
        bool onPanel;
        int autoStart, showControls;
        bool plays;
    };
    // The rows follow one rule: a movie wants to start if autoStart is 1 or showControls is 0, and
    // it may start if Auto Play is on or it sits on a feedback panel. So {true, false, 0, 1} waits
    // because it doesn't want to start, {false, false, 1, 0} waits because it may not, and {false,
    // true, 0, 0} plays.
    const Case cases[] = {
        {true, false, 1, 0, true},   {true, false, 0, 0, true},   {true, false, 0, 1, false},
        {false, false, 1, 0, false}, {false, false, 0, 0, false}, {false, true, 1, 0, true},
        {false, true, 0, 0, true},   {false, true, 0, 1, false},  {true, true, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoPlay << c.onPanel << c.autoStart << c.showControls);
        f->host.autoPlay = c.autoPlay;
        // The panel is part of the page in each case, also when the movie isn't on it, so
        // feedbackLayers()[0] is there for the checks below.
        f->build("<numSelections>0</numSelections>" +
                 videoBlock("clip.ogv", c.onPanel ? "fb" : "0", c.autoStart, c.showControls) + kPanel);
        kx::kxVideo* video = f->video();
        ASSERT_TRUE(video);
        if (c.onPanel) {
            kxtest::settle();
            EXPECT_FALSE(video->panel()) << "a panel's movie waits for its panel";
            // Marking opens the feedback panel, and only then does its movie get a panel of its
            // own.
            f->page->markPage(true);
        }
        kxtest::settle();
        ASSERT_TRUE(video->panel() && video->movie());
        const auto* panel = dynamic_cast<kxtest::StubFeedback*>(f->page->feedbackLayers()[0].get());
        EXPECT_EQ(video->panel()->parentWidget(),
                  c.onPanel ? static_cast<QWidget*>(panel->panel) : static_cast<QWidget*>(f->page->canvas()));
        // The geometry is relative to the parent and so the same in both cases. On the feedback
        // panel it stays 40, 30; the panel's own 300, 20 is not added.
        EXPECT_EQ(video->panel()->geometry(), QRect(40, 30, 320, 240));
        EXPECT_EQ(video->movie()->isPlaying(), c.plays);
        EXPECT_TRUE(video->movie()->playButton()->isVisibleTo(video->panel())) << "the play bar shows always";
    }
}

// The movie has to pass 400 ms before it is shown again, because only then does a position below
// 400 prove the rewind. The player pointer must stay the same, so showing again may not create a
// second player.
TEST_F(MovieLayer, PlayBarStartsAWaitingMovieAndShowingAgainRewinds) {
    f->host.autoPlay = false;
    f->build(videoBlock("clip.webm"));
    kxtest::settle();
    kx::MoviePlayer* movie = f->video()->movie();
    ASSERT_TRUE(movie);
    EXPECT_FALSE(movie->isPlaying());
    kxtest::mouseClick(movie->playButton());
    EXPECT_TRUE(movie->isPlaying());
    ASSERT_TRUE(kxtest::waitFor([&] { return movie->mediaPlayer()->position() > 400; }));
    EXPECT_TRUE(movie->positionBar()->value() > 0 || movie->timeLabel()->text().contains('/'));

    // Shown again without a release: the same movie, back at the start and playing.
    f->host.autoPlay = true;
    f->video()->showFor("0", f->page->canvas());
    EXPECT_EQ(f->video()->movie(), movie);
    EXPECT_LT(movie->mediaPlayer()->position(), 400);
    EXPECT_TRUE(movie->isPlaying());
}

// The play bar by keyboard: both controls are Tab stops named in the chosen
// language, the button's name says what a press does, Space plays and
// pauses, and the arrow keys move through the movie.
TEST_F(MovieLayer, PlayBarIsReachedAndWorkedByKeyboard) {
    // Auto Play is off so that the movie waits and the first press of Space has something to
    // start.
    f->host.autoPlay = false;
    f->build(videoBlock("clip.webm"));
    kxtest::settle();
    kx::MoviePlayer* movie = f->video()->movie();
    ASSERT_TRUE(movie);
    QToolButton* play = movie->playButton();
    QSlider* bar = movie->positionBar();
    for (QWidget* control : {static_cast<QWidget*>(play), static_cast<QWidget*>(bar)})
        EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus) << control->objectName().toStdString();
    // The names come back as keys in brackets, so the checks show which text was asked for and
    // don't depend on its wording.
    EXPECT_EQ(play->accessibleName(), QStringLiteral("[MoviePlay]"));
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("[MoviePosition]"));

    play->setFocus();
    QTest::keyClick(play, Qt::Key_Space);
    ASSERT_TRUE(kxtest::waitFor([&] { return movie->isPlaying(); }));
    EXPECT_EQ(play->accessibleName(), QStringLiteral("[MoviePause]"));
    QTest::keyClick(play, Qt::Key_Space);
    ASSERT_TRUE(kxtest::waitFor([&] { return !movie->isPlaying(); }));
    EXPECT_EQ(play->accessibleName(), QStringLiteral("[MoviePlay]"));

    // The clip is 2 seconds long (30 frames at 15 a second). The slider has no useful range until
    // the length is known, and an arrow key pressed before that would have nowhere to go.
    ASSERT_TRUE(kxtest::waitFor([&] { return bar->maximum() > 1000; })) << "the length is known";
    bar->setFocus();
    // The movie is paused here, so playback can't move the position; a gain of more than 500 ms
    // has to come from the key.
    const qint64 before = movie->mediaPlayer()->position();
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_TRUE(kxtest::waitFor([&] { return movie->mediaPlayer()->position() > before + 500; }))
        << "the arrow key moved the movie on";
}

TEST_F(MovieLayer, ReleaseLetsGoOfTheFileAtOnce) {
    f->build(videoBlock("clip.ogv"));
    kxtest::settle();
    // A QPointer turns null when its object is deleted, which lets the test tell a player that was
    // only let go from one that is gone.
    QPointer<kx::MoviePlayer> movie = f->video()->movie();
    ASSERT_TRUE(movie);
    f->video()->release();
    EXPECT_FALSE(f->video()->panel());
    ASSERT_TRUE(movie) << "deleted from the event loop";
    EXPECT_TRUE(movie->mediaPlayer()->source().isEmpty());
    EXPECT_FALSE(movie->isPlaying());
    // Carries out the pending deleteLater() calls at this point, without entering an event loop.
    // Before it the player still exists, but its source is already empty and the file is free.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(movie);
}

// The frames are taken on a thread of their own and reach the picture; the
// page can be left while its movie opens or plays, and the next movie page
// plays as the first did.
TEST_F(MovieLayer, FramesReachThePictureAndThePageCanBeLeftWhileItsMovieOpensOrPlays) {
    // The middle round leaves the page without waiting for playback or a frame. The last round
    // then repeats the first, to show that an abandoned opening doesn't spoil the next movie.
    for (const bool playing : {true, false, true}) {
        SCOPED_TRACE(playing ? "playing" : "opening");
        f->build(videoBlock("clip.webm"));
        kxtest::settle();
        QPointer<kx::MoviePlayer> movie = f->video()->movie();
        ASSERT_TRUE(movie);
        if (playing) {
            const kx::MoviePicture* picture = movie->picture();
            ASSERT_TRUE(picture);
            // Position and frame are checked apart: the clock may run although no picture arrives.
            ASSERT_TRUE(kxtest::waitFor([&] { return movie->mediaPlayer()->position() > 300; }));
            EXPECT_TRUE(kxtest::waitFor([&] { return !picture->frame().isNull(); }))
                << "a frame reached the picture";
            // Drawn in the window's own painting: nothing on the page has a window of its own,
            // which would leave the see-through layers drawn black.
            for (const QWidget* widget : f->page->canvas()->window()->findChildren<QWidget*>())
                EXPECT_FALSE(widget->testAttribute(Qt::WA_NativeWindow)) << widget->metaObject()->className();
        }
        f->page->clearPage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(movie) << "gone with its page";
        kxtest::settle();
    }
}

// The block has no feedback tag at all, which is not the same as "0": the layer is made but gets
// no panel.
TEST_F(MovieLayer, PageMovieWithoutFeedbackEntryIsNeverShown) {
    f->build("<kxVideo><VideoLeft>1</VideoLeft><videoFilePathAbs>clip.ogv</videoFilePathAbs></kxVideo>");
    ASSERT_TRUE(f->video());
    EXPECT_FALSE(f->video()->panel());
}

// There is no settle() here, because the note has to be in the record as soon as the build
// returns. The same note must then reach the host and the collected answers.
TEST_F(MovieLayer, FlashMovieKeepsAnEmptyPanelAndNotesItInTheRecord) {
    f->build(videoBlock("movie.swf"));
    ASSERT_TRUE(f->video()->panel());
    EXPECT_FALSE(f->video()->movie());
    EXPECT_TRUE(hasNote(f->page->currentPage(), "no Flash player"));
    ASSERT_FALSE(f->host.recordsSeen.empty());
    EXPECT_TRUE(hasNote(f->host.recordsSeen.back(), "no Flash player"));

    // The list already holds an entry for question 0, and collectAnswers() has to replace "old"
    // with the noted record.
    std::string list = "<questionFile0>old</questionFile0>";
    f->page->collectAnswers(list, 0);
    EXPECT_TRUE(hasNote(kx::getTagValue(list, "questionFile0"), "no Flash player"));
}

TEST_F(MovieLayer, MovieThatCannotBeDecodedRemovesItsPanelAndNotesIt) {
    // Shortened to 3 seconds so that a file that keeps loading is given up well within the 15
    // seconds waited below. The setting is static and applies beyond this page, so the end of the
    // test sets 20000 for the tests that follow.
    kx::MoviePlayer::setLoadTimeout(3000);
    for (const char* file : {"damaged.ogv", "junk.webm"}) {
        SCOPED_TRACE(file);
        // Emptied so that back() below is a record of this file and not of the one before.
        f->host.recordsSeen.clear();
        f->build(videoBlock(file));
        ASSERT_TRUE(f->video()->panel());
        // The back end finds out later, the page is built by then; a damaged
        // file can also keep it loading, which counts after the load time-out.
        ASSERT_TRUE(kxtest::waitFor([&] { return !f->video()->panel(); }, 15000));
        EXPECT_FALSE(f->video()->movie());
        EXPECT_TRUE(hasNote(f->page->currentPage(), "movie cannot be played"));
        ASSERT_FALSE(f->host.recordsSeen.empty());
        EXPECT_TRUE(hasNote(f->host.recordsSeen.back(), "movie cannot be played"));

        // Here the list starts empty, so collectAnswers() has to create the entry for question 3
        // itself.
        std::string list;
        f->page->collectAnswers(list, 3);
        EXPECT_TRUE(hasNote(kx::getTagValue(list, "questionFile3"), "movie cannot be played"));
    }
    kx::MoviePlayer::setLoadTimeout(20000);
}

// The panel is there when the build returns, the player only after the event loop has run. Code
// that uses movie() right after a build must expect null.
TEST_F(MovieLayer, BuildingThePageNeverWaitsForTheMovie) {
    f->build(videoBlock("clip.ogv"));
    ASSERT_TRUE(f->video()->panel());
    EXPECT_FALSE(f->video()->movie()) << "opened from the event loop";
    kxtest::settle();
    ASSERT_TRUE(f->video()->movie());
    EXPECT_TRUE(f->video()->movie()->isPlaying());
}

// The second build comes before the event loop has run, so the first movie's opening is still
// pending. settle() gives it the chance to run, and no player may appear in the window.
TEST_F(MovieLayer, PageLeftBeforeItsMovieOpenedOpensNothing) {
    f->build(videoBlock("clip.ogv"));
    f->build("<kxText><TextLayer>5</TextLayer><feedback>0</feedback><kxString>next</kxString></kxText>");
    kxtest::settle();
    EXPECT_TRUE(f->window.findChildren<kx::MoviePlayer*>().isEmpty());
}

TEST_F(MovieLayer, FailureReportedAfterThePageWasBuiltReachesTheRecord) {
    f->build(videoBlock("clip.ogv") + kPanel);
    kxtest::settle();
    ASSERT_TRUE(f->video()->movie());
    // Signals are public in Qt, so the test can report a failure for a good clip as the back end
    // would. The panel must survive the emission: removing it there would tear down the media
    // player while its own signal is still being delivered.
    emit f->video()->movie()->mediaPlayer()->errorOccurred(QMediaPlayer::FormatError, "test");
    EXPECT_TRUE(f->video()->panel()) << "handled from the event loop";
    kxtest::settle();
    EXPECT_FALSE(f->video()->panel());
    EXPECT_TRUE(hasNote(f->page->currentPage(), "movie cannot be played"));
}

TEST_F(MovieLayer, FailureArrivingAfterThePageWasLeftIsDropped) {
    f->build(videoBlock("clip.ogv"));
    kxtest::settle();
    // Plain pointer, valid only up to the second build, which removes the player with its page.
    kx::MoviePlayer* movie = f->video()->movie();
    ASSERT_TRUE(movie);
    emit movie->mediaPlayer()->errorOccurred(QMediaPlayer::ResourceError, "late");
    // The candidate moves on before the report is handled.
    f->build("<kxText><TextLayer>5</TextLayer><feedback>0</feedback><kxString>next</kxString></kxText>");
    // Lets the late report arrive. Neither the new page's record nor one of those sent to the host
    // may carry the note, or the failure would be charged to the wrong question.
    kxtest::settle();
    EXPECT_FALSE(hasNote(f->page->currentPage(), "movie cannot be played"));
    for (const std::string& record : f->host.recordsSeen)
        EXPECT_FALSE(hasNote(record, "movie cannot be played"));
}

// Unlike a movie that fails to decode, these two never get a player: one file doesn't exist, and
// the other is named .avi but lacks the RIFF header of that format. The panel stays and no note is
// made, not even after the event loop has run.
TEST_F(MovieLayer, MissingOrRejectedMovieLeavesAnEmptyPanelWithoutNote) {
    std::ofstream(folder->path().toStdString() + "/fake.avi") << "not a RIFF file";
    for (const char* file : {"absent.ogv", "fake.avi"}) {
        f->build(videoBlock(file));
        ASSERT_TRUE(f->video()->panel()) << file;
        EXPECT_FALSE(f->video()->movie()) << file;
        kxtest::settle();
        EXPECT_EQ(kx::getTagValue(f->page->currentPage(), "mediaNote"), "") << file;
    }
}

} // namespace
