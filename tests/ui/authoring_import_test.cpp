// Banks made by `kxpack import`, opened in the real main window: every page's
// texts fit their boxes and every control lies inside the page area; the
// candidate answers every page right with mouse and keys, each page's Mark
// gives its maximum and the finish, scored again by `kxpack mark`, is 100 %.
#include "mainform_answers_testkit.h"

#include "kxutils/markup.h"
#include "layers/ui/kxtext.h"
#include "widgets/ui/colorbutton.h"

#include <nlohmann/json.hpp>

#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

namespace {

using namespace kxtest;
using kx::Dialogs;

const fs::path kImports = fs::path(KX_FIXTURES_DIR) / "import";

// Steps for one imported bank: `importBank` makes the file, the test loads it into the main
// window, and the other helpers work on whichever page the slider has brought up.
class ImportedBankTest : public MainFormAnswerTest {
protected:
    // File names are relative to the import fixtures. A failed import is reported through EXPECT,
    // which does not end the test, so the path is returned either way.
    fs::path importBank(const std::vector<std::string>& files, const std::string& window) {
        const fs::path bank = root / "imported.kxb";
        QStringList args{QStringLiteral("import"), QStringLiteral("--window"), QString::fromStdString(window),
                         QStringLiteral("--out"), kx::fromPath(bank)};
        for (const auto& f : files)
            args << kx::fromPath(kImports / f);
        QProcess kxpack;
        kxpack.start(QStringLiteral(KX_BIN_DIR "/kxpack"), args);
        EXPECT_TRUE(kxpack.waitForFinished(60000)) << "build the kxpack target first";
        EXPECT_EQ(kxpack.exitCode(), 0) << kxpack.readAllStandardError().toStdString();
        return bank;
    }
    // Events are processed before returning, so that callers read the new page and not the one
    // before it.
    void slideTo(int position) {
        main->questionSlider()->setValue(position);
        settle();
    }
    QWidget* canvas() const { return main->page().canvas(); }

    // Every text's label needs no more height than its box, and every control
    // of the page lies inside the page area.
    void checkPageGeometry(const std::string& where) {
        // A child's geometry is given in its parent's coordinates, so it can be compared with the
        // canvas's own rectangle, which starts at (0, 0).
        const QRect area = canvas()->rect();
        // The layers only tell whether the page has text at all. The inner loop already visits the
        // canvas's labels, so the break after the first non-null layer avoids repeating it.
        for (const auto& text : main->page().textLayers()) {
            if (!text) continue;
            for (QLabel* label : canvas()->findChildren<QLabel*>()) {
                if (!label->isVisible() || label->parentWidget() != canvas()) continue;
                // A wrapped text that needs 48 pixels at the label's width fails in a label 40
                // pixels high.
                EXPECT_LE(label->heightForWidth(label->width()), label->height())
                    << where << ": \"" << label->text().toStdString() << "\" is cut";
                EXPECT_TRUE(area.contains(label->geometry())) << where << ": " << label->text().toStdString();
            }
            break;
        }
        // Direct children only: a deeper widget's geometry is relative to another parent and would
        // not compare with `area`.
        for (QWidget* child : canvas()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible()) continue;
            EXPECT_TRUE(area.contains(child->geometry()))
                << where << ": " << child->metaObject()->className() << " at " << child->geometry().x() << ","
                << child->geometry().y();
        }
    }

    // Each Play button of an imported sound plays its own file when clicked.
    void checkPlayButtons() {
        int played = 0;
        for (const auto& layer : main->page().pictureLayers()) {
            if (!layer || layer->sound() == "0") continue;
            QTest::mouseClick(layer->picture(), Qt::LeftButton, {}, QPoint(10, 10));
            settle();
            EXPECT_TRUE(main->soundPlayer().currentFile().endsWith(QString::fromStdString(layer->sound())))
                << main->soundPlayer().currentFile().toStdString() << " for " << layer->sound();
            ++played;
        }
        // The count guards against a loop that skipped the layers and so checked nothing.
        EXPECT_EQ(played, 4) << "meow.mp3, beep.wav, tune.ogg and loud.mp3 (made a WAV file)";
    }

    // Takes the right answers from the page's own definitions and enters them as a candidate
    // would: buttons first, then fields, then drag items. Slots without a control come back null
    // and are passed over.
    void answerPageRight() {
        const std::string pageText = main->test().currentPage;
        const bool single = kx::getTagInt(pageText, "numSelections", 0) == 1;
        // Buttons: the best one on a one-answer page, else every one worth choosing.
        int best = -1;
        // Starting from the lowest value lets a button with a negative mark count too. Marks of
        // -50, 0 and 100 move `best` to the third button; on a tie the earlier one stays.
        int32_t bestMark = INT32_MIN;
        for (int slot = 0; slot < 60; ++slot) {
            kx::kxButton* b = button(slot);
            if (!b) continue;
            const std::string& d = b->definition();
            if (kx::buttonType(d) == kx::kTrueFalseButton) {
                b->focusTarget()->setFocus();
                QTest::keyClick(b->focusTarget(), kx::buttonCheatAnswer(d) == 1 ? Qt::Key_T : Qt::Key_F);
                continue;
            }
            const int32_t mark = kx::textToHundredths(kx::getTagValue(d, "buttonMarkIfSelected"));
            if (single) {
                if (mark > bestMark) bestMark = mark, best = slot;
            } else if (kx::buttonCheatAnswer(d) == 1) {
                QTest::mouseClick(b->picture(1), Qt::LeftButton, {}, QPoint(5, 5));
            }
        }
        // Clicked after the loop, since the best button is known only once all have been compared.
        // `best` is still -1 on pages that allow several selections or have no such buttons.
        if (best >= 0) QTest::mouseClick(button(best)->picture(1), Qt::LeftButton, {}, QPoint(5, 5));
        for (int slot = 0; slot < 60; ++slot) {
            kx::kxField* f = fieldAt(slot);
            if (!f) continue;
            f->edit()->setFocus();
            // Types the first of the accepted answers, so the definition must list at least one.
            QTest::keyClicks(f->edit(), QString::fromStdString(kx::fieldAnswers(f->definition())[0]));
        }
        // Drag items by keyboard: Space picks up, Home carries back to the start, Right walks the
        // targets from there, Space drops. An item may earn its best on several targets (two cards
        // of one picture item), some of them taken by another item already: any of them will do.
        for (int slot = 0; slot < 60; ++slot) {
            kx::kxDrag* d = item(slot);
            if (!d) continue;
            const auto wanted = kx::dragCheatTargets(d->targets(), kx::dragNotSelectedMark(d->definition()));
            // An item with no wanted target stays where it lies.
            if (wanted.empty()) continue;
            auto placed = [&] {
                return std::find(wanted.begin(), wanted.end(), d->answer()) != wanted.end();
            };
            d->focusTarget()->setFocus();
            // Each try goes one target further: try 0 presses Right once, try 2 three times. A
            // drop on a wrong or taken target does no harm, as the next try picks the item up
            // again and starts over from Home. An item already in place gets no keys.
            for (int tries = 0; tries < 100 && !placed(); ++tries) {
                QTest::keyClick(d->focusTarget(), Qt::Key_Space);
                QTest::keyClick(d->focusTarget(), Qt::Key_Home);
                for (int k = 0; k <= tries % 100; ++k)
                    QTest::keyClick(d->focusTarget(), Qt::Key_Right);
                QTest::keyClick(d->focusTarget(), Qt::Key_Space);
                settle();
            }
            EXPECT_TRUE(placed()) << kx::getTagValue(main->test().currentPage, "ResultsText")
                                  << ": drag item " << slot << " lies on " << d->answer() << ", not on "
                                  << wanted[0];
        }
        settle();
    }
};

TEST_F(ImportedBankTest, EveryPageFitsItsWindowAndAFullyRightAttemptScoresOneHundredPercent) {
    // The whole path, from import to second scoring, runs once for each window size, because the
    // size is given to the import.
    for (const std::string window : {"640x480", "800x600"}) {
        SCOPED_TRACE(window);
        const fs::path bank = importBank(
            {"moodle.xml", "gift.gift", "aiken.txt", "cloze.xml", "pictures.xml", "sounds.xml"}, window);
        startPlayer();
        main->show();
        // The geometry checks skip hidden widgets, so the window has to be on screen before they
        // mean anything.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        main->loadBank(bank);
        settle();
        ASSERT_EQ(main->test().runState, kx::stateTest);
        clearShown();
        // The slider counts from 0: the 25 pages expected below need a maximum of 24.
        const int pages = main->questionSlider()->maximum() + 1;
        ASSERT_EQ(pages, 8 + 9 + 2 + 3 + 2 + 1);
        for (int p = 0; p < pages; ++p) {
            slideTo(p);
            const std::string where = window + " page " + std::to_string(p) + " " +
                                      kx::getTagValue(main->test().currentPage, "ResultsText");
            checkPageGeometry(where);
            if (kx::getTagValue(main->test().currentPage, "ResultsText") == "Which animal")
                checkPlayButtons();
            answerPageRight();
            const kx::MarkSums sums = main->page().markPage(true);
            EXPECT_EQ(sums.score, sums.maximum) << where;
            // Checked a second time because marking may change what the page shows.
            checkPageGeometry(where + " after Mark");
            if (window == "800x600") saveScreenshot(main, QStringLiteral("imported_page_%1").arg(p));
        }
        slideTo(0);
        fs::create_directories(root / "KXResults");
        main->test().resultsFolder = root / "KXResults";
        // Queued before the click, because the question comes up while the click is being handled.
        Dialogs::setNextAnswer(Dialogs::Answer::Yes);
        QTest::mouseClick(main->FinishButton(), Qt::LeftButton);
        settle();
        ASSERT_EQ(main->test().runState, kx::stateResults);
        // Takes the first entry it finds, so the folder must hold this attempt's result and
        // nothing else. It is removed at the end of the round for the same reason.
        const fs::path saved = fs::directory_iterator(root / "KXResults")->path();
        QProcess kxpack;
        kxpack.start(QStringLiteral(KX_BIN_DIR "/kxpack"),
                     {QStringLiteral("mark"), kx::fromPath(saved), QStringLiteral("--json")});
        ASSERT_TRUE(kxpack.waitForFinished(30000));
        const auto json = nlohmann::json::parse(kxpack.readAllStandardOutput().toStdString());
        // The percentage is in hundredths: 10000 is 100 %.
        EXPECT_EQ(json["percentage"], 10000) << json.dump();
        EXPECT_EQ(json["score"], json["maximum"]);
        fs::remove_all(root / "KXResults");
        // Both are reset so that the next window size starts with a player of its own.
        windows = {};
        main = nullptr;
    }
}

} // namespace
