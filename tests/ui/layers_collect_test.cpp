// Writing a page's answers back: blocks that never became a live layer go
// back unchanged, in their own order, so nothing a bank or an earlier visit
// stored is lost; cheat shown answers are never collected.
#include "layers_testkit.h"

#include "kxutils/markup.h"
#include "layers/pageblocks.h"

#include <gtest/gtest.h>

namespace {

using namespace kxtest;

// Values of every entry called tag, in file order.
std::vector<std::string> blocksOf(std::string page, const std::string& tag) {
    std::vector<std::string> values;
    for (;;) {
        const size_t before = page.size();
        std::string value = kx::getTagValue(page, tag);
        page = kx::removeTagEntry(page, tag);
        if (page.size() == before) break;
        values.push_back(value);
    }
    return values;
}

std::string fieldBlock(const std::string& name, const std::string& answer) {
    return "<kxField><FieldLeft>10</FieldLeft><FieldTop>300</FieldTop><FieldName>" + name +
           "</FieldName><userAnswer>" + answer + "</userAnswer><FieldAnswer1>x</FieldAnswer1></kxField>";
}

std::string dragBlock(const std::string& name, int answer) {
    return "<kxDrag><DragLeft>400</DragLeft><DragTop>10</DragTop><DragWidth>30</DragWidth><DragHeight>20</"
           "DragHeight><DragName>" +
           name + "</DragName><userAnswer>" + std::to_string(answer) + "</userAnswer></kxDrag>";
}

// A page that can make none of the answer kinds (as before their classes existed).
class NoAnswerFactory : public kx::LayerFactory {
public:
    std::unique_ptr<kx::ButtonLayer> makeButton(std::string, kx::QuestionPage&) override { return nullptr; }
    std::unique_ptr<kx::FieldLayer> makeField(std::string, kx::QuestionPage&) override { return nullptr; }
    std::unique_ptr<kx::DragLayer> makeDrag(std::string, kx::QuestionPage&) override { return nullptr; }
};

class CollectTest : public testing::Test {
protected:
    PageFixture fixture;
    kx::QuestionPage& page() { return *fixture.page; }

    // Builds the page as page 0 of a one-page list and collects it.
    std::string buildAndCollect(const std::string& questionFile) {
        page().buildPage(questionFile);
        std::string list = kx::setTagValue("", kx::questionFileTag(0), questionFile);
        page().collectAnswers(list, 0);
        EXPECT_EQ(kx::getTagValue(list, kx::questionFileTag(0)), page().currentPage());
        return page().currentPage();
    }
};

TEST_F(CollectTest, KindsWithoutALayerClassKeepTheirStoredAnswers) {
    page().setLayerFactory(std::make_unique<NoAnswerFactory>());
    const std::string file = "<bgColour>clWhite</bgColour>" + buttonBlock("b", 6, 10, 10, 1) +
                             fieldBlock("f", "Paris") + dragBlock("d", 2) + "<pageId>p</pageId>";
    const std::string collected = buildAndCollect(file);
    EXPECT_EQ(blocksOf(collected, "kxButton"), blocksOf(file, "kxButton"));
    EXPECT_EQ(blocksOf(collected, "kxField"), blocksOf(file, "kxField"));
    EXPECT_EQ(blocksOf(collected, "kxDrag"), blocksOf(file, "kxDrag"));
    EXPECT_EQ(kx::getTagValue(collected, "pageId"), "p");
}

TEST_F(CollectTest, ButtonsBeyondTheSlotsAndAfterAShortBlockStay) {
    std::string file = "<bgColour>clWhite</bgColour>";
    for (int i = 0; i < 62; ++i)
        file += buttonBlock("b" + std::to_string(i), 6, 10, 10, i >= 60 ? 1 : 0);
    const std::string collected = buildAndCollect(file);
    const auto blocks = blocksOf(collected, "kxButton");
    ASSERT_EQ(blocks.size(), 62u);
    for (int i = 0; i < 62; ++i)
        EXPECT_EQ(kx::getTagValue(blocks[i], "ButtonName"), "b" + std::to_string(i)) << i;
    // The two blocks without a slot come back byte for byte, answer included.
    EXPECT_EQ(blocks[60], blocksOf(file, "kxButton")[60]);
    EXPECT_EQ(blocks[61], blocksOf(file, "kxButton")[61]);

    // A short block ends the button loop: it and everything after it stay.
    const std::string shortFirst = "<bgColour>clWhite</bgColour>" + buttonBlock("a", 6, 10, 10, 1) +
                                   "<kxButton><x>1</x></kxButton>" + buttonBlock("c", 6, 50, 10, 1);
    page().clearPage();
    const auto kept = blocksOf(buildAndCollect(shortFirst), "kxButton");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kx::getTagValue(kept[0], "ButtonName"), "a");
    EXPECT_EQ(kept[1], "<x>1</x>");
    EXPECT_EQ(kept[2], blocksOf(shortFirst, "kxButton")[2]);
}

TEST_F(CollectTest, AButtonOfAnUnknownTypeIsNotRewritten) {
    const std::string odd = "<kxButton><ButtonLayer>6</ButtonLayer><buttonType>7</buttonType><buttonLeft>1</"
                            "buttonLeft><buttonMarkIfSelected>1</buttonMarkIfSelected><userAnswer>1</"
                            "userAnswer></kxButton>";
    const std::string file = "<bgColour>clWhite</bgColour>" + odd + buttonBlock("plain", 6, 60, 10, 1);
    const auto blocks = blocksOf(buildAndCollect(file), "kxButton");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], blocksOf(file, "kxButton")[0]) << "unchanged, answer where it was";
    EXPECT_EQ(kx::getTagValue(blocks[1], "userAnswer"), "1");
}

TEST_F(CollectTest, LiveLayersAndKeptBlocksKeepTheirOrderAndSurviveARebuild) {
    // A field the stand-in cannot make (too short for a field layer) between two real ones.
    const std::string file = "<bgColour>clWhite</bgColour>" + fieldBlock("one", "") +
                             "<kxField>short</kxField>" + fieldBlock("two", "") + dragBlock("d", -1);
    page().buildPage(file);
    auto* first = static_cast<StubField*>(page().fieldLayers()[0].get());
    auto* second = static_cast<StubField*>(page().fieldLayers()[1].get());
    ASSERT_TRUE(first && second);
    first->edit->setText("alpha");
    second->edit->setText("beta");
    std::string list = kx::setTagValue("", kx::questionFileTag(0), file);
    page().collectAnswers(list, 0);
    const auto fields = blocksOf(page().currentPage(), "kxField");
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(kx::getTagValue(fields[0], "userAnswer"), "alpha");
    EXPECT_EQ(fields[1], "short");
    EXPECT_EQ(kx::getTagValue(fields[2], "userAnswer"), "beta");

    // Collected again after a rebuild: the same answers, the same blocks.
    const std::string once = page().currentPage();
    page().clearPage();
    page().buildPage(once);
    page().collectAnswers(list, 0);
    EXPECT_EQ(blocksOf(page().currentPage(), "kxField"), fields);
    EXPECT_EQ(blocksOf(page().currentPage(), "kxDrag"), blocksOf(once, "kxDrag"));
}

TEST_F(CollectTest, CollectingAfterTheLayersAreGoneLosesNothing) {
    const std::string file =
        "<bgColour>clWhite</bgColour>" + buttonBlock("b", 6, 10, 10, 1) + fieldBlock("f", "x");
    page().buildPage(file);
    page().clearPage();
    page().setCurrentPage(file);
    std::string list;
    page().collectAnswers(list, 0);
    EXPECT_EQ(blocksOf(page().currentPage(), "kxButton"), blocksOf(file, "kxButton"));
    EXPECT_EQ(blocksOf(page().currentPage(), "kxField"), blocksOf(file, "kxField"));
}

} // namespace
