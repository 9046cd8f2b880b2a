// A bank the player cannot unpack whole: its media cut short, or no private
// work folder to put them in. The candidate is told once what is wrong and can
// still start the test.
#include "bank_testkit.h"
#include "layers_testkit.h"

#include "widgets/ui/colorbutton.h"

#include <QTest>

namespace {

using namespace kxtest;

class DamagedBankTest : public BankFlowTest {
protected:
    void startShownPlayer() {
        startPlayer();
        main->page().setLayerFactory(std::make_unique<StubFactory>());
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }
    kx::BankMedia gif(const std::string& name, int size) {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(Qt::red);
        const fs::path path = root / "media-src" / name;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(writeGif(path.string(), image));
        return {name, path};
    }
    // A welcome page whose start picture is the bank's last medium.
    fs::path writeBankWithStartPicture() {
        const std::string welcome = page(
            "pre0", pictureBlock("go.gif", 6, 300, 200, 40, 30, 0, "<PictureName>StartTest</PictureName>"));
        const std::string question = page("q0", pictureBlock("q.gif", 6, 10, 10, 40, 30));
        return writeGoodBank("start.kxb", "", {question, page("q1")}, {welcome},
                             {gif("q.gif", 40), gif("go.gif", 30)});
    }
    void expectTheStartButtonStandsIn() {
        ASSERT_EQ(main->test().runState, kx::statePreTest);
        ASSERT_TRUE(main->StartTestButton()->isVisible());
        EXPECT_TRUE(main->StartTestButton()->isEnabled());
        QTest::mouseClick(main->StartTestButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(main->test().runState, kx::stateTest);
    }
};

TEST_F(DamagedBankTest, MediaCutShortAreNamedOnceAndTheStartButtonStandsInForTheStartPicture) {
    startShownPlayer();
    const fs::path bank = writeBankWithStartPicture();
    // A download that stopped before the start picture.
    fs::resize_file(bank, fs::file_size(bank) - fs::file_size(root / "media-src" / "go.gif"));
    main->loadBank(bank);
    settle();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"\ngo.gif"});
    expectTheStartButtonStandsIn();
    // Moving through the pages says nothing more.
    EXPECT_EQ(boxTexts().size(), 1u);
}

TEST_F(DamagedBankTest, AWorkFolderThatCannotBeMadeIsNamedWithTheReasonAndTheTestStillStarts) {
    // The temp folder lies under a plain file: nothing can be made there.
    writeBytes(root / "plainfile", "x");
    qputenv("TMPDIR", QByteArray::fromStdString((root / "plainfile" / "tmp").string()));
    startShownPlayer();
    ASSERT_TRUE(main->test().workFolder.empty());
    main->loadBank(writeBankWithStartPicture());
    settle();
    const auto boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find((root / "plainfile" / "tmp").string()), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(std::make_error_code(std::errc::not_a_directory).message()), std::string::npos)
        << boxes[0];
    expectTheStartButtonStandsIn();
}

} // namespace
