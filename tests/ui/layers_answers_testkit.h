// Pages with real answer buttons and fields: their blocks, their pictures in
// the page's media folder, and mouse and key input through the window as the
// platform delivers it.
#pragma once

#include "layers_testkit.h"

#include "layers/ui/kxbutton.h"
#include "layers/ui/kxfield.h"
#include "widgets/ui/dialogs.h"

#include <QTest>
#include <string>

namespace kxtest {

// Tag and value are joined as they are, without escaping, so a value holding "<" would be read as
// markup. An empty value still writes the element, with nothing between its tags.
inline std::string entry(const std::string& tag, const std::string& value) {
    return "<" + tag + ">" + value + "</" + tag + ">";
}

// A plain button of s1..s3 pictures (40 x 30).
inline std::string plainButton(const std::string& name, int left, int top, const std::string& selected = "1",
                               const std::string& notSelected = "0", const std::string& extra = "") {
    // extra goes in front of the standard entries because the first entry of a tag is the one
    // read. Passing "<s1>gone.bmp</s1>" therefore replaces s1.bmp, although the standard s1 entry
    // still follows it.
    return "<kxButton>" + extra + entry("ButtonLayer", "6") + entry("buttonType", "0") +
           entry("buttonLeft", std::to_string(left)) + entry("buttonTop", std::to_string(top)) +
           entry("s1", "s1.bmp") + entry("s2", "s2.bmp") + entry("s3", "s3.bmp") +
           entry("ButtonSound1", "click.wav") + entry("userAnswer", "0") +
           entry("buttonMarkIfSelected", selected) + entry("buttonMarkIfNotSelected", notSelected) +
           entry("ButtonName", name) + entry("buttonResultsText", "r") + "</kxButton>";
}

// A true/false button of tf1..tf7 pictures (200 x 40). Like every stored
// button it carries "buttonMarkIfSelected", without which the page drops it.
inline std::string trueFalseButton(const std::string& name, int left, int top, const std::string& t = "1",
                                   const std::string& f = "0", const std::string& x = "0",
                                   const std::string& extra = "") {
    // As with the plain button, extra comes first, so that an entry in it wins over the standard
    // one of the same tag, "buttonType" included.
    std::string block = "<kxButton>" + extra + entry("ButtonLayer", "6") + entry("buttonType", "1") +
                        entry("buttonLeft", std::to_string(left)) + entry("buttonTop", std::to_string(top));
    for (int n = 1; n <= 7; ++n)
        block += entry("tf" + std::to_string(n), "tf" + std::to_string(n) + ".bmp");
    return block + entry("ButtonSound2", "true.wav") + entry("ButtonSound3", "false.wav") +
           entry("userAnswer", "0") + entry("buttonMarkIfTrueSelected", t) +
           entry("buttonMarkIfFalseSelected", f) + entry("buttonMarkIfNoTFSelection", x) +
           entry("buttonMarkIfSelected", "0") + entry("ButtonName", name) + entry("buttonResultsText", "r") +
           "</kxButton>";
}

// answers takes ready-made entries such as FieldAnswer1 and is pasted in whole. extra stands
// before everything else and can override, for example, the empty userAnswer.
inline std::string field(const std::string& name, int left, int top, int restriction,
                         const std::string& answers, const std::string& extra = "") {
    return "<kxField>" + extra + entry("FieldLeft", std::to_string(left)) +
           entry("FieldTop", std::to_string(top)) + entry("FieldWidth", "120") + entry("FieldHeight", "24") +
           entry("editRestriction", std::to_string(restriction)) + answers +
           entry("FieldMarkIfCorrect", "2") + entry("FieldMarkIfIncorrect", "0") +
           entry("FieldMarkIfNotSelected", "0") + entry("userAnswer", "") + entry("FieldName", name) +
           entry("FieldResultsText", "r") + "</kxField>";
}

// A minimal RIFF/WAVE file: passes the media signature check.
inline bool writeWave(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The bytes contain zeros, so the length has to come from sizeof, less the one terminator that
    // the language adds. A string-length call would stop at the first zero.
    const char header[] =
        "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\0\0\0\0";
    return file.write(header, sizeof(header) - 1) == qint64(sizeof(header) - 1);
}

// A page with the real answer layers, their pictures and sounds, and the
// dialogs answering from the test's queue.
struct AnswerPageFixture : PageFixture {
    // Seven colours, because the tf loop below indexes up to 7 - 1; the three s pictures take the
    // first three.
    static inline const QColor kPictureColours[] = {Qt::lightGray, Qt::yellow, Qt::darkGreen, Qt::green,
                                                    Qt::red,       Qt::blue,   Qt::magenta};
    QPixmap tick, cross;

    // Everything here has to be in place before a test calls buildPage: the factory that makes the
    // real layers, and the media files those layers load.
    AnswerPageFixture() {
        page->setLayerFactory(std::make_unique<kx::LayerFactory>());
        for (int n = 1; n <= 3; ++n)
            writePicture(mediaPath("s" + std::to_string(n) + ".bmp"), 40, 30, kPictureColours[n - 1], "BMP");
        for (int n = 1; n <= 7; ++n)
            writePicture(mediaPath("tf" + std::to_string(n) + ".bmp"), 200, 40, kPictureColours[n - 1],
                         "BMP");
        for (const char* sound : {"click.wav", "true.wav", "false.wav"})
            writeWave(mediaPath(sound));
        // The tick is 20 x 16 and the cross 18 x 18; the expected indicator rectangles in the
        // button tests are worked out from these sizes.
        QImage mark(20, 16, QImage::Format_RGB32);
        mark.fill(Qt::darkGreen);
        tick = QPixmap::fromImage(mark);
        mark = QImage(18, 18, QImage::Format_RGB32);
        mark.fill(Qt::darkRed);
        cross = QPixmap::fromImage(mark);
        kx::Dialogs::setTestMode(true);
        kx::Dialogs::clearRecord();
        // Keyboard focus needs an active window, and the tests call setFocus before they send
        // keys.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowExposed(&window);
    }
    // The dialog record is shared by the whole process, so it is emptied here too and no later
    // test finds these boxes.
    ~AnswerPageFixture() { kx::Dialogs::clearRecord(); }

    // Gives null for an empty slot or a layer of another class. The page owns the layer, so fetch
    // the pointer again after the page is cleared or rebuilt.
    kx::kxButton* button(int slot) const {
        return dynamic_cast<kx::kxButton*>(page->buttonLayers()[slot].get());
    }
    kx::kxField* fieldAt(int slot) const {
        return dynamic_cast<kx::kxField*>(page->fieldLayers()[slot].get());
    }

    // Mouse input through the window: the topmost control under the point
    // gets it and keeps the pointer until the release.
    QPoint onPage(const kx::kxButton* b, int x, int y = 5) const {
        // Picture 1 must exist. With its corner at (100, 100), x = 150 gives the window point
        // (250, 105).
        return b->picture(1)->pos() + QPoint(x, y);
    }
    void press(QPoint at) { QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at); }
    void release(QPoint at) { QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at); }
    void click(QPoint at) {
        press(at);
        release(at);
    }
    void move(QPoint at) { QTest::mouseMove(window.windowHandle(), at); }

    // Each call starts from new sums, so marking twice does not add up; empty slots are skipped.
    kx::MarkSums mark() {
        kx::MarkSums sums;
        for (auto& layer : page->fieldLayers())
            if (layer) layer->mark(tick, cross, sums);
        for (auto& layer : page->buttonLayers())
            if (layer) layer->mark(tick, cross, sums);
        return sums;
    }
};

} // namespace kxtest
