// The media unpacked while the candidate already answers, in the real window:
// a page waits for its pictures with the progress window and shows once they
// are there; a page asked for while another waits, or the time running out
// meanwhile, takes the test on without the waiting page; the answers and the
// finish never wait; a bank left during the unpacking leaves nothing of it;
// a medium that could not be unpacked is told when its page shows, and a
// bank handed over while that box waits takes over from the waiting page.
#include "mainform_answers_testkit.h"

#include "bank/fileheader.h"
#include "layers/ui/kxpicture.h"
#include "layers/ui/picturebox.h"
#include "results/ui/journalstore.h"
#include "results/ui/timelimitflow.h"
#include "shell/ui/progresswindow.h"
#include "widgets/ui/colorbutton.h"

#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

using namespace kxtest;
using kx::Dialogs;
using Entry = kx::BackgroundExtraction::Entry;

std::string picturePage(const std::string& id, const std::string& picture) {
    return page(id,
                "<kxPicture><PictureLayer>6</PictureLayer><feedback>0</feedback><picFilePathAbs>" + picture +
                    "</picFilePathAbs><PictureLeft>10</PictureLeft><PictureTop>10</PictureTop></kxPicture>");
}

class BackgroundUnpackingTest : public MainFormAnswerTest {
protected:
    // Page 0 names no media; pages 1 and 2 show a.bmp and b.bmp, which wait at the gate.
    void open(const std::string& settings = {}, std::vector<kx::BankMedia> extra = {}) {
        startPlayer();
        main->timeLimit().setClock([this] { return now; });
        main->show();
        std::vector<kx::BankMedia> media{picture("a.bmp", Qt::red, 40, 30),
                                         picture("b.bmp", Qt::blue, 30, 20)};
        media.insert(media.end(), extra.begin(), extra.end());
        std::vector<std::string> pages{page("q0", field("f", 50, 200, 0, entry("FieldAnswer1", "Paris"))),
                                       picturePage("q1", "a.bmp"), picturePage("q2", "b.bmp")};
        if (!extra.empty()) pages.push_back(picturePage("q3", extra[0].name));
        bank = writeGoodBank(
            "slow.kxb",
            "<version>1</version><testName>Slow</testName><NumberOfQuestions>0</NumberOfQuestions>"
            "<showResults>1</showResults><showResultsSummary>0</showResultsSummary>" +
                settings,
            std::move(pages), {}, std::move(media));
        main->loadBank(bank);
        settle();
        ASSERT_EQ(main->test().runState, kx::stateTest);
        ASSERT_EQ(shownId(), "q0") << "the first page shows before its bank's media are out";
    }
    std::string shownId() const { return kx::getTagValue(main->test().currentPage, "pageId"); }
    // Size of the picture on the page, empty when it shows none.
    QSize shownPicture() const {
        const auto& layer = main->page().pictureLayers()[0];
        return layer && layer->picture() ? layer->picture()->pixmap().size() : QSize();
    }
    const kx::BackgroundExtraction& unpacking() const { return *main->bankOpening().extraction(); }
    // Runs action from the event loop once the progress window is up.
    void whenWaiting(std::function<void()> action) {
        auto* timer = new QTimer(main);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, main, [this, timer, action] {
            if (!main->progressWindow()->isVisible()) return;
            timer->deleteLater();
            timer->stop();
            action();
        });
        timer->start();
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(kx::JournalStore::defaultFolder() / "results", error);
        MainFormAnswerTest::TearDown();
    }

    SliceGate gate; // every copy waits until let through
    int64_t now = 1000000;
    fs::path bank;
};

TEST_F(BackgroundUnpackingTest, APageWaitsWithTheProgressWindowAndShowsOnceItsPictureIsOut) {
    open();
    ASSERT_TRUE(gate.heldAfter(0));
    std::string shownWhileWaiting;
    whenWaiting([&] {
        shownWhileWaiting = shownId();
        gate.open();
    });
    main->questionSlider()->setValue(1);
    EXPECT_EQ(shownWhileWaiting, "q0") << "the page on screen stays while the next one waits";
    EXPECT_EQ(shownId(), "q1");
    EXPECT_EQ(main->test().shownPage, 1);
    EXPECT_EQ(shownPicture(), QSize(40, 30));
    EXPECT_FALSE(main->progressWindow()->isVisible());
    EXPECT_TRUE(boxTexts().empty());
    // A page whose media are out shows at once.
    ASSERT_TRUE(mediaUnpacked(main->bankOpening()));
    main->questionSlider()->setValue(2);
    EXPECT_EQ(shownPicture(), QSize(30, 20));
}

TEST_F(BackgroundUnpackingTest, TheNextPageAskedForWhileOneWaitsIsTheOneShown) {
    open();
    ASSERT_TRUE(gate.heldAfter(0));
    whenWaiting([&] {
        // The candidate's next step arrives while page 1 waits: page 2, which waits in turn.
        whenWaiting([&] { gate.open(); });
        main->questionSlider()->setValue(2);
    });
    main->questionSlider()->setValue(1);
    EXPECT_EQ(main->questionSlider()->value(), 2);
    EXPECT_EQ(shownId(), "q2");
    EXPECT_EQ(main->test().shownPage, 2);
    EXPECT_EQ(shownPicture(), QSize(30, 20));
    EXPECT_FALSE(main->progressWindow()->isVisible());
}

TEST_F(BackgroundUnpackingTest, TheAnswersAndTheFinishNeverWaitForTheMedia) {
    open("<timeLimitMinutes>2</timeLimitMinutes>");
    ASSERT_TRUE(gate.heldAfter(0));
    ASSERT_TRUE(fieldAt(0));
    fieldAt(0)->edit()->setFocus();
    QTest::keyClicks(fieldAt(0)->edit(), "Paris");
    // The time runs out while page 1 waits for its picture: the test finishes
    // with the typed answer, and the page is not built on top of the report.
    const int64_t started = now;
    whenWaiting([&] {
        now = started + 2 * 60 * 1000;
        main->timeLimit().tick();
    });
    main->questionSlider()->setValue(1);
    EXPECT_EQ(main->test().runState, kx::stateResults);
    EXPECT_FALSE(main->progressWindow()->isVisible());
    EXPECT_EQ(unpacking().entry(0), Entry::waiting) << "nothing waited for the copy";
    EXPECT_NE(shownId(), "q1");
    EXPECT_NE(main->test().shownPage, 1);
    const std::string page0 = kx::getTagValue(main->test().questionFileList, "questionFile0");
    EXPECT_EQ(kx::getTagValue(kx::getTagValue(page0, "kxField"), "userAnswer"), "Paris");
}

TEST_F(BackgroundUnpackingTest, ALeftBanksUnpackingStopsAndLeavesNothingOfIt) {
    const fs::path big = root / "media-src" / "big.avi";
    writeBytes(big, patternBytes(size_t(3 * kx::MediaCopier::kSliceBytes), 9));
    for (const bool closeWindow : {false, true}) {
        SCOPED_TRACE(closeWindow ? "window closed" : "another bank opened");
        open({}, {{"big.avi", big}});
        const fs::path work = main->test().workFolder;
        // a.bmp, b.bmp and the first slice of the large movie are written.
        ASSERT_TRUE(gate.heldAfter(0));
        gate.allow(3);
        ASSERT_TRUE(gate.heldAfter(3));
        ASSERT_EQ(listTree(work).size(), 3u);
        Dialogs::setNextAnswer(Dialogs::Answer::Yes);
        if (closeWindow) {
            ASSERT_TRUE(main->close());
            EXPECT_EQ(main->bankOpening().extraction(), nullptr);
            EXPECT_TRUE(listTree(work).empty());
            windows = {};
            EXPECT_TRUE(listTree(work).empty()) << "nothing written after the window went";
        } else {
            main->loadBank(writeGoodBank("next.kxb", "<version>1</version>", {page("n0", "")}, {},
                                         {picture("c.bmp", Qt::green, 20, 10)}));
            EXPECT_TRUE(listTree(work).empty()) << "the old copies went; the new bank's wait at the gate";
            gate.open();
            ASSERT_TRUE(mediaUnpacked(main->bankOpening()));
            EXPECT_EQ(listTree(work), std::vector<std::string>{"R0.bmp"});
            EXPECT_EQ(readBytes(work / "R0.bmp"), readBytes(root / "media-src" / "c.bmp"));
            windows = {};
        }
        gate.close();
    }
}

TEST_F(BackgroundUnpackingTest, AMediumThatCouldNotBeUnpackedIsToldWhenItsPageShowsAndTheTestGoesOn) {
    open();
    ASSERT_TRUE(gate.heldAfter(0));
    // The disc cannot be read beyond b.bmp's start any more.
    const auto files = kx::parseFileHeader(main->test().fileHeader);
    ASSERT_EQ(files.size(), 2u);
    ASSERT_EQ(files[1].name, "b.bmp");
    fs::resize_file(bank, static_cast<uintmax_t>(main->test().bankTextLength + files[1].start + 10));
    gate.open();
    ASSERT_TRUE(mediaUnpacked(main->bankOpening()));
    main->questionSlider()->setValue(1);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(shownPicture(), QSize(40, 30));
    main->questionSlider()->setValue(2);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"\nb.bmp"});
    EXPECT_EQ(shownId(), "q2");
    EXPECT_EQ(shownPicture(), QSize());
    EXPECT_EQ(main->test().runState, kx::stateTest);
    // Told once.
    main->questionSlider()->setValue(1);
    main->questionSlider()->setValue(2);
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_TRUE(main->FinishButton()->isEnabled());
}

TEST_F(BackgroundUnpackingTest, AnotherBankOpenedWhileTheDamageIsToldTakesOverFromTheWaitingPage) {
    open();
    ASSERT_TRUE(gate.heldAfter(0));
    const auto files = kx::parseFileHeader(main->test().fileHeader);
    ASSERT_EQ(files.size(), 2u);
    fs::resize_file(bank, static_cast<uintmax_t>(main->test().bankTextLength + files[1].start + 10));
    gate.open();
    ASSERT_TRUE(mediaUnpacked(main->bankOpening()));
    const fs::path next = writeGoodBank("next.kxb", "<version>1</version>", {page("n0", "")});
    // While the box about b.bmp waits, a later start hands over another bank.
    Dialogs::setWhileOpen([&] {
        Dialogs::setNextAnswer(Dialogs::Answer::Yes); // leave the test
        main->loadBank(next);
    });
    main->questionSlider()->setValue(2);
    EXPECT_EQ(boxTexts().front(), "\nb.bmp");
    EXPECT_EQ(main->test().bankPath, next);
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(shownId(), "n0") << "the page that waited is not built over the new bank";
    EXPECT_EQ(main->test().shownPage, 0);
}

} // namespace
