// Feedback panels on real widgets: which panels a marking shows (first pass,
// second pass, show-all), their look and sound, and their layers drawn on the
// panel and removed with it.
#include "layers_testkit.h"

#include "layers/ui/kxfeedback.h"
#include "support/accessevents.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Stand-in buttons give the page its marks; panels are the real ones.
class PanelFactory : public StubFactory {
public:
    // Only feedback layers are routed to the real kx::LayerFactory; every other layer type keeps
    // whatever StubFactory makes, which is why the tests can cast button layers to StubButton and
    // toggle them.
    std::unique_ptr<kx::FeedbackLayer> makeFeedback(std::string d, kx::QuestionPage& p) override {
        return kx::LayerFactory().makeFeedback(std::move(d), p);
    }
};

// All panels share one rectangle, 240 by 120 at (200, 100), which the position checks below rely
// on. The extra text goes in front of the standard fields because the first occurrence of a tag
// wins: the style and audio cases pass their own FeedbackStyle or FeedbackAudioAbs there and
// expect it to beat the 0 that follows.
std::string panelBlock(const std::string& id, int criteria, const std::string& extra = "") {
    return "<kxFeedback>" + extra + "<id>" + id + "</id><FeedbackCriteria>" + std::to_string(criteria) +
           "</FeedbackCriteria><FeedbackLeft>200</FeedbackLeft><FeedbackTop>100</FeedbackTop>"
           "<FeedbackWidth>240</FeedbackWidth><FeedbackHeight>120</FeedbackHeight>"
           "<FeedbackColor>clInfoBk</FeedbackColor><FeedbackStyle>0</FeedbackStyle>"
           "<FeedbackAudioAbs>0</FeedbackAudioAbs></kxFeedback>";
}

// Two buttons worth 0.5 each: the page scores 0, 50 or 100 of 100.
std::string buttons(int selected) {
    // The count 24 is the exact length of the searched text, so the closing tag's bracket is
    // swapped along with the 1. The block must contain a mark of 1: if find came back with npos,
    // replace would throw std::out_of_range.
    auto worthHalf = [](std::string block) {
        return block.replace(block.find("<buttonMarkIfSelected>1<"), 24, "<buttonMarkIfSelected>0.5<");
    };
    return worthHalf(buttonBlock("a", 6, 10, 10, selected >= 1 ? 1 : 0)) +
           worthHalf(buttonBlock("b", 6, 50, 10, selected >= 2 ? 1 : 0));
}

// Each test gets a new fixture and so a new page. The usual order is buildPage, markPage, then
// shown(), with a button toggled between markings to move the score.
class FeedbackTest : public ::testing::Test {
protected:
    PageFixture f;
    // The factory must be in place before a test calls buildPage, since the layers are made from
    // it there.
    void SetUp() override { page().setLayerFactory(std::make_unique<PanelFactory>()); }
    kx::QuestionPage& page() { return *f.page; }

    // The cast is unchecked and holds only because PanelFactory supplies real feedback layers. An
    // empty slot gives null, so callers that walk all slots must test for it first.
    kx::kxFeedback* panel(int slot) {
        return static_cast<kx::kxFeedback*>(page().feedbackLayers()[size_t(slot)].get());
    }
    // Which panel slots show after marking.
    std::vector<int> shown() {
        // Slots are counted from 0 in file order, so the panel with id "1" is usually slot 0. A
        // layer may exist without a frame, hence the separate null checks. Qt's isVisible also
        // needs all parent widgets to be shown.
        std::vector<int> matched;
        for (int i = 0; i < kx::QuestionPage::kFeedbackSlots; ++i)
            if (panel(i) && panel(i)->panel() && panel(i)->panel()->isVisible()) matched.push_back(i);
        return matched;
    }
};

TEST_F(FeedbackTest, SecondPassShowsTheFallbackWhenNothingElseMatched) {
    // At half marks neither criterion 0 (full marks) nor criterion 1 matches, which leaves
    // criterion 4, the fallback, in slot 2.
    page().buildPage(buttons(1) + panelBlock("1", 0) + panelBlock("2", 1) + panelBlock("3", 4));
    const kx::MarkSums sums = page().markPage(true);
    ASSERT_EQ(sums.score, 50);
    ASSERT_EQ(sums.maximum, 100);
    EXPECT_EQ(shown(), std::vector<int>{2});

    // Full marks: the first panel, and the fallback goes.
    static_cast<StubButton*>(page().buttonLayers()[1].get())->toggle();
    page().markPage(true);
    EXPECT_EQ(shown(), std::vector<int>{0});
}

TEST_F(FeedbackTest, FirstMatchOnlyUnlessShowAllFeedbackMatches) {
    // The range is given backwards, from 1 down to 0.5, and must still accept a full score of 1. A
    // plain check of min <= score <= max would fail here, as 1 is not below 0.5. Criterion 0
    // matches as well, so the two runs differ only by the show-all setting.
    const std::string panels = panelBlock("1", 3,
                                          "<FeedbackScoreMin>1</FeedbackScoreMin>"
                                          "<FeedbackScoreMax>0.5</FeedbackScoreMax>") +
                               panelBlock("2", 0) + panelBlock("3", 4);
    page().buildPage(buttons(2) + panels);
    page().markPage(true);
    EXPECT_EQ(shown(), std::vector<int>{0});

    page().clearPage();
    page().buildPage("<ShowAllFeedbackMatches>1</ShowAllFeedbackMatches>" + buttons(2) + panels);
    page().markPage(true);
    // Show-all adds the second real match, but the fallback in slot 2 still stays out because
    // something else matched.
    EXPECT_EQ(shown(), (std::vector<int>{0, 1}));
}

TEST_F(FeedbackTest, AlwaysPanelShowsEveryTimeAndKeepsTheFallbackAway) {
    // With 0.5 scored, slot 0 fails, slot 2 always shows, and slot 3 matches exactly but comes too
    // late. Slot 1 is the fallback and loses its turn although it stands before the panel that
    // shows.
    page().buildPage(buttons(1) + panelBlock("1", 0) + panelBlock("2", 4) + panelBlock("3", 5) +
                     panelBlock("4", 2, "<FeedbackScoreMatch>0.5</FeedbackScoreMatch>"));
    page().markPage(true);
    EXPECT_EQ(shown(), std::vector<int>{2}) << "the exact-score panel comes after one was shown";
    page().markPage(true);
    EXPECT_EQ(shown(), std::vector<int>{2});

    // Feedback switched off: marking leaves the panels as they are.
    static_cast<StubButton*>(page().buttonLayers()[1].get())->toggle();
    // The score is now 100, so a marking with feedback on would bring up slot 0. The unchanged
    // result shows that false skips the panel choice altogether.
    page().markPage(false);
    EXPECT_EQ(shown(), std::vector<int>{2});
}

TEST_F(FeedbackTest, PanelLayersAreDrawnOnThePanelAndGoWithIt) {
    ASSERT_TRUE(writePicture(f.mediaPath("pic.bmp"), 30, 20, Qt::magenta, "BMP"));
    std::string picture = pictureBlock("pic.bmp", 6, 150, 60, 30, 20);
    // The picture is tied to the panel by id 7, as the text is through the last argument of
    // textBlock. The count 22 is the length of the replaced element.
    picture.replace(picture.find("<feedback>0</feedback>"), 22, "<feedback>7</feedback>");
    const std::string file = buttons(2) + panelBlock("7", 0) +
                             textBlock("Well done!", 6, 10, 10, 200, 30, "", "7") + picture +
                             textBlock("on the page", 6, 10, 300, 200, 30);
    page().buildPage(file);
    kx::kxText* onPanel = page().textLayers()[0].get();
    EXPECT_FALSE(onPanel->label()) << "a panel's text waits for its panel";

    page().markPage(true);
    QFrame* frame = panel(0)->panel();
    ASSERT_TRUE(frame && onPanel->label());
    EXPECT_EQ(onPanel->label()->parentWidget(), frame);
    EXPECT_EQ(onPanel->label()->geometry(), QRect(10, 10, 200, 30)) << "relative to the panel";
    // Panel origin plus text position: 200 + 10 and 100 + 10, with no added offset for the frame's
    // border.
    EXPECT_EQ(onPanel->label()->mapTo(page().canvas(), QPoint(0, 0)), QPoint(210, 110));
    ASSERT_TRUE(page().pictureLayers()[0]->picture());
    EXPECT_EQ(page().pictureLayers()[0]->picture()->parentWidget(), frame);
    EXPECT_TRUE(kx::isWindowed(frame));
    EXPECT_EQ(stackingOrder(page().canvas()).back(), frame) << "above the page's own layers";

    const QImage image = f.grab();
    // The sampled point lies 5 pixels inside the picture: panel origin, plus the picture's (150,
    // 60) on the panel, plus 5, giving (355, 165).
    EXPECT_EQ(image.pixelColor(200 + 150 + 5, 100 + 60 + 5), QColor(Qt::magenta));

    // Marked again without a match: the panel and its layers go.
    static_cast<StubButton*>(page().buttonLayers()[1].get())->toggle();
    // One button is off again, so the score is 50 and criterion 0 no longer matches.
    page().markPage(true);
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(onPanel->label());
    EXPECT_FALSE(page().pictureLayers()[0]->picture());
    EXPECT_TRUE(page().textLayers()[1]->label()) << "the page's own text stays";

    static_cast<StubButton*>(page().buttonLayers()[1].get())->toggle();
    page().markPage(true);
    ASSERT_TRUE(onPanel->label());
    // QPointer turns null when its widget is destroyed, so these can be checked safely after
    // clearPage, where raw pointers would dangle.
    QPointer<QLabel> label = onPanel->label();
    QPointer<QFrame> frameLeft = panel(0)->panel();
    page().clearPage();
    // No event loop runs here, so widgets released with deleteLater would otherwise still exist
    // when the pointers are checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frameLeft);
    EXPECT_FALSE(label) << "cleared with the page";
}

TEST_F(FeedbackTest, StylesColourAndSound) {
    {
        // The inner scope closes the file, so its bytes are on disk before a panel looks at it.
        // The length 16 is passed explicitly because the header holds zero bytes, at which a plain
        // C string would end.
        QFile wav(QString::fromStdString(f.mediaPath("well.wav")));
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
        wav.write("RIFF\x10\0\0\0WAVEfmt ", 16);
    }
    ASSERT_TRUE(writePicture(f.mediaPath("bad.wav"), 4, 4, Qt::red, "BMP")); // not a sound
    struct Case {
        int style;
        int frameStyle;
    };
    const Case cases[] = {
        {0, QFrame::Panel | QFrame::Raised}, {1, QFrame::Panel | QFrame::Sunken},
        {2, QFrame::Box | QFrame::Plain},    {3, QFrame::NoFrame},
        {9, QFrame::Panel | QFrame::Raised}, // unknown: the look a new panel has
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        page().clearPage();
        // Sounds are recorded across markings, so the list is emptied for each case to let the
        // check below expect exactly one entry.
        f.host.sounds.clear();
        std::string block =
            panelBlock("1", 5, "<FeedbackStyle>" + std::to_string(c.style) + "</FeedbackStyle>");
        // All three panels use criterion 5, so they show together in one marking without the
        // show-all setting.
        page().buildPage(block +
                         panelBlock("2", 5,
                                    "<FeedbackAudioAbs>well.wav</FeedbackAudioAbs>"
                                    "<FeedbackColor>clYellow</FeedbackColor>") +
                         panelBlock("3", 5, "<FeedbackAudioAbs>bad.wav</FeedbackAudioAbs>"));
        page().markPage(true);
        ASSERT_TRUE(panel(0)->panel());
        EXPECT_EQ(panel(0)->panel()->frameStyle(), c.frameStyle);
        EXPECT_EQ(panel(0)->panel()->geometry(), QRect(200, 100, 240, 120));
        EXPECT_EQ(panel(1)->panel()->palette().color(QPalette::Window), QColor(Qt::yellow));
        // One entry is left from three panels: the first has audio 0 and stays silent, and bad.wav
        // is turned down for its content, not its name.
        EXPECT_EQ(f.host.sounds, std::vector<std::string>{f.mediaPath("well.wav")})
            << "only a file that looks like a sound is played";
    }
}

// A shown panel is an alert named by its texts, read top to bottom and left
// to right; texts not shown (another panel's, the page's, a subtitle with
// subtitles off) are no part of it. The alert goes out once the texts are on
// the panel, for every marking that shows it.
TEST_F(FeedbackTest, AShownPanelIsAnnouncedWithItsTexts) {
    // The panel's texts stand in the file against reading order, at (10, 60), (120, 10) and (10,
    // 10). Sorting by top and then left gives "Score:", "Well done!", "Try the next page.", so a
    // name built in file order would fail.
    const std::string file =
        buttons(2) + panelBlock("7", 0) + panelBlock("8", 5) + panelBlock("9", 1) +
        textBlock("Try the next page.", 6, 10, 60, 200, 30, "", "7") +
        textBlock("Well done!", 6, 120, 10, 100, 30, "", "7") +
        textBlock("Score:", 6, 10, 10, 100, 30, "", "7") +
        textBlock("hidden subtitle", 6, 10, 90, 200, 30, "<TextIsSubtitle>1</TextIsSubtitle>", "7") +
        textBlock("never shown", 6, 10, 10, 200, 30, "", "9") + textBlock("on the page", 6, 10, 300, 200, 30);
    page().buildPage(file);
    // Created after the page is built and before it is marked, so that the alerts of the first
    // marking are caught.
    AccessEvents events;
    page().markPage(true);
    ASSERT_EQ(shown(), (std::vector<int>{0, 1}));
    QFrame* full = panel(0)->panel();
    QFrame* bare = panel(1)->panel();
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(full);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::AlertMessage);
    EXPECT_EQ(reader->text(QAccessible::Name), "Score: Well done! Try the next page.");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bare)->text(QAccessible::Name), "[FeedbackPanel]")
        << "a panel without texts is named by its kind";

    auto alerts = events.of(full, QAccessible::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].name, "Score: Well done! Try the next page.");
    ASSERT_EQ(events.of(bare, QAccessible::Alert).size(), 1u);

    // Marked again at once: a fresh alert for the panel shown anew.
    events.clear();
    page().markPage(true);
    ASSERT_TRUE(panel(0)->panel());
    // The frame is fetched again instead of reusing the earlier pointer, as a new marking may
    // replace the widget.
    alerts = events.of(panel(0)->panel(), QAccessible::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].name, "Score: Well done! Try the next page.");

    // With subtitles on, the subtitle is shown and said.
    f.host.subtitles = true;
    events.clear();
    page().markPage(true);
    // The subtitle sits at top 90, below the text at 60, and so is read last.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel(0)->panel())->text(QAccessible::Name),
              "Score: Well done! Try the next page. hidden subtitle");
    // Marked without a match: the panel goes and nothing is said of it.
    static_cast<StubButton*>(page().buttonLayers()[1].get())->toggle();
    events.clear();
    page().markPage(true);
    EXPECT_EQ(shown(), std::vector<int>{1});
    EXPECT_TRUE(panel(0)->panel() == nullptr);
    // The always-shown panel is still announced, once, although the other panel went in the same
    // marking.
    EXPECT_EQ(events.of(panel(1)->panel(), QAccessible::Alert).size(), 1u);
}

} // namespace
