// Shared pieces of the page tests: a small host standing in for the main
// window, simple stand-ins for the answer layers, and test pictures written
// into a temporary folder.
#pragma once

#include "kxutils/markup.h"
#include "layers/ui/answerlayers.h"
#include "layers/ui/kxdrag.h"
#include "layers/ui/pagecanvas.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kxtest {

// Lets page tests run without the main window: TestHost answers the page from plain fields and
// records its requests in lists and counters. PageFixture ties the pieces together by giving the
// host and a window to a QuestionPage, installing StubFactory and showing the window, so that
// layers the page asks the factory for are the Stub classes. StubButton and StubDrag keep the live
// answer in a member and copy it into their definition when answerRecord is called; show reads it
// back from there. The free functions write markup and picture files, send mouse events and report
// the stacking order.
class TestHost : public kx::PageHost {
public:
    // Kept as a plain number and cast in runState, so a test can move the page to another state by
    // assigning an int.
    int state = 2;
    bool subtitles = false;
    std::string folder;
    // mediaNames and mediaFiles return spans over these vectors, not copies. Adding or removing
    // entries while such a span is in use can leave it dangling.
    std::vector<std::string> names, files;
    // Filled in call order, so a test can check the sequence of sounds and messages as well as
    // their number.
    std::vector<std::string> sounds, said;
    int startRequests = 0, marks = 0, paints = 0, reportsShown = 0, reportsHidden = 0;
    // Not owned by the host: a test that sets it keeps the widget alive for as long as the page
    // may ask for it. Null means there is no such button.
    QWidget* startButton = nullptr;

    kx::RunState runState() const override { return static_cast<kx::RunState>(state); }
    bool subtitlesOn() const override { return subtitles; }
    std::string workFolder() const override { return folder; }
    std::span<const std::string> mediaNames() const override { return names; }
    std::span<const std::string> mediaFiles() const override { return files; }
    void playSoundFile(const std::string& path) override { sounds.push_back(path); }
    void sayMessage(const std::string& key) override { said.push_back(key); }
    // Returns the number of the text instead of real wording, so tests do not depend on a
    // language: number 12 reads "text 12".
    QString languageText(kx::LanguageText text) const override {
        return QStringLiteral("text %1").arg(kx::textNumber(text));
    }
    // "[Name]", with " %1" for the item kinds ("...Item").
    QString namedText(const std::string& name) const override {
        const QString text = QString::fromStdString("[" + name + "]");
        return name.ends_with("Item") ? text + QStringLiteral(" %1") : text;
    }
    void requestStartTest() override { ++startRequests; }
    void pagePainted() override { ++paints; }
    QWidget* startTestButton() override { return startButton; }
    void markPage() override { ++marks; }
    void showResultsReport() override { ++reportsShown; }
    void hideResultsReports() override { ++reportsHidden; }
};

// Answer button stand-in: a plain widget drawn in its depth pass; clicking it
// toggles the selection like a plain answer button.
class StubButton : public kx::ButtonLayer {
public:
    // Base classes are initialised before members, so readInt can already use the definition when
    // depth_ is set. The depth is read once; a later change of ButtonLayer in the definition has
    // no effect on it.
    StubButton(std::string definition, kx::QuestionPage& page)
        : ButtonLayer(std::move(definition), page.canvas(), page), depth_(readInt("ButtonLayer", 6)) {}
    ~StubButton() override { release(); }

    // A negative d draws the button whatever its depth; otherwise only its own depth pass does, so
    // depth 6 ignores show(5). The widget is made on the first matching call and reused
    // afterwards.
    void show(int d) override {
        if (d >= 0 && d != depth_) return;
        if (!control) {
            control = new QPushButton(owner_);
            control->setObjectName(QString::fromStdString(readText("ButtonName")));
            // The lambda captures this without a context object, so the connection ends with the
            // button and not with the layer. That is why the destructor has to release the
            // control.
            QObject::connect(control.data(), &QPushButton::clicked, [this] { toggle(); });
        }
        control->setGeometry(readInt("buttonLeft", 0), readInt("buttonTop", 0), 30, 30);
        control->show();
        control->raise();
        // The answer is taken from the definition again. A click since the last answerRecord
        // changed only the member and is lost here, so answers must be recorded before a page is
        // shown anew.
        answer = readInt("userAnswer", 0);
        applyAnswer();
    }
    void toggle() {
        answer = answer ? 0 : 1;
        applyAnswer();
    }
    // Reports the current state to the page even when it has not changed, so show also announces a
    // button that was already selected.
    void applyAnswer() override {
        if (answer)
            page_.buttonSelected(this);
        else
            page_.buttonDeselected(this);
    }
    // Clears the definition as well as the member; otherwise the next show would bring the old
    // answer back.
    void forceDeselect() override {
        answer = 0;
        page_.buttonDeselected(this);
        definition_ = kx::setTagValue(definition_, "userAnswer", "0");
    }
    void hideHover() override { ++hoverHides; }
    void raiseControls() override {
        if (control) control->raise();
    }
    void release() override { kx::releaseControl(control); }
    // Stores the live answer in the definition first, so the returned record and the next show
    // agree with what was clicked.
    std::string answerRecord() override {
        definition_ = kx::setTagValue(definition_, "userAnswer", std::to_string(answer));
        return "<kxButton>" + definition_ + "</kxButton>\r\n";
    }
    // Adds to the running sums and never resets them. With s = 100 and the button selected,
    // maximum and score grow by 100; with s = -50 and not selected, minimum falls by 50 and score
    // stays.
    void mark(const QPixmap&, const QPixmap&, kx::MarkSums& sums) override {
        const int32_t s = kx::textToHundredths(readText("buttonMarkIfSelected"));
        sums.maximum += std::max(s, 0);
        sums.minimum += std::min(s, 0);
        sums.score += answer ? s : 0;
    }
    void cheatShow() override {}

    // QPointer turns null when Qt deletes the widget, for example together with its parent, so the
    // null checks in this class hold in that case too.
    QPointer<QPushButton> control;
    int answer = 0;
    int hoverHides = 0;

private:
    int depth_;
};

// Typed-answer stand-in: a windowed edit box made when the layer is created.
class StubField : public kx::FieldLayer {
public:
    // Unlike the button, the control exists from construction on, and the stored answer is filled
    // in at once; there is no show step to wait for.
    StubField(std::string definition, kx::QuestionPage& page)
        : FieldLayer(std::move(definition), page.canvas(), page) {
        edit = new QLineEdit(owner_);
        kx::markWindowed(edit);
        edit->setGeometry(readInt("FieldLeft", 0), readInt("FieldTop", 0), readInt("FieldWidth", 20),
                          readInt("FieldHeight", 20));
        edit->setText(QString::fromStdString(readText("userAnswer")));
        edit->show();
    }
    ~StubField() override { release(); }
    void release() override { kx::releaseControl(edit); }
    std::string answerRecord() override {
        // Without an edit box the definition keeps the answer it last held, so a record can still
        // be written after release.
        if (edit) definition_ = kx::setTagValue(definition_, "userAnswer", edit->text().toStdString());
        return "<kxField>" + definition_ + "</kxField>\r\n";
    }
    void mark(const QPixmap&, const QPixmap&, kx::MarkSums&) override {}
    void cheatShow() override {}
    void cheatHide() override {}

    QPointer<QLineEdit> edit;
};

// Drag item stand-in: a lightweight widget at its start or on its answer.
class StubDrag : public kx::DragLayer {
public:
    StubDrag(std::string definition, kx::QuestionPage& page)
        : DragLayer(std::move(definition), page.canvas(), page) {}
    ~StubDrag() override { release(); }
    // Puts the card back at its start position, then reads the answer again from the definition.
    // The default is -1 for "not placed", because 0 is a valid target index.
    void show() override {
        if (!control) control = new QWidget(owner_);
        control->setGeometry(readInt("DragLeft", 0), readInt("DragTop", 0), readInt("DragWidth", 0),
                             readInt("DragHeight", 0));
        control->show();
        control->raise();
        answer = readInt("userAnswer", -1);
        placeFromAnswer();
    }
    // Does not move the card itself; it only tells the page that a target is taken.
    void placeFromAnswer() override {
        if (answer >= 0) page_.dragSelected(this);
    }
    // Stands for a finished drag without mouse events: sets the target and reports it as
    // placeFromAnswer does. The definition learns of it only in answerRecord.
    void drop(int target) {
        answer = target;
        page_.dragSelected(this);
    }
    // Removes the entry instead of storing a value, so the next show falls back to -1. Unlike
    // StubButton, it does not notify the page.
    void forceDeselect() override {
        answer = -1;
        definition_ = kx::removeTagEntry(definition_, "userAnswer");
    }
    void hideHover() override { ++hoverHides; }
    void moveTo(int x, int y) override {
        if (control) control->move(x, y);
    }
    void raiseControls() override {
        if (control) control->raise();
    }
    // The rectangle is in the coordinates of the card's parent widget. It is empty before the
    // first show, when there is no control to measure.
    std::optional<QRect> controlRect() const override {
        if (!control) return std::nullopt;
        return control->geometry();
    }
    void release() override { kx::releaseControl(control); }
    // An unplaced card is written as -1, which show reads back as unplaced.
    std::string answerRecord() override {
        definition_ = kx::setTagValue(definition_, "userAnswer", std::to_string(answer));
        return "<kxDrag>" + definition_ + "</kxDrag>\r\n";
    }
    void mark(const QPixmap&, const QPixmap&, kx::MarkSums&) override {}
    void cheatShow() override {}

    QPointer<QWidget> control;
    int answer = -1;
    int hoverHides = 0;
};

// Feedback panel stand-in: criteria 5 always shows, 0 on full marks.
class StubFeedback : public kx::FeedbackLayer {
public:
    StubFeedback(std::string definition, kx::QuestionPage& page)
        : FeedbackLayer(std::move(definition), page.canvas(), page) {}
    ~StubFeedback() override { release(); }
    // A missing criteria entry counts as 0. Then 300 of 300 shows the panel and 200 of 300 does
    // not, while 0 of 0 also counts as full marks. A return of false leaves a panel from an
    // earlier match as it was.
    bool showIfMatched(int32_t score, int32_t, int32_t maximum, bool, bool, bool) override {
        const int criteria = readInt("FeedbackCriteria", 0);
        if (criteria != 5 && !(criteria == 0 && score == maximum)) return false;
        if (!panel) {
            panel = new QFrame(owner_);
            kx::markWindowed(panel);
        }
        panel->setGeometry(readInt("FeedbackLeft", 0), readInt("FeedbackTop", 0),
                           readInt("FeedbackWidth", 20), readInt("FeedbackHeight", 20));
        panel->show();
        // The panel is handed to the page only after it has been placed and shown, so the page
        // gets a finished widget.
        page_.showFeedbackLayers(id(), panel);
        return true;
    }
    // The page is told first, while the panel still exists, and only then is the control released.
    // The destructor runs this too, even if the panel was never shown, so page_ must still be
    // usable when the layer goes.
    void release() override {
        page_.hideFeedbackLayers(id());
        kx::releaseControl(panel);
    }
    QPointer<QFrame> panel;
};

// Each call makes a new layer and passes its ownership to the caller; the factory keeps no record
// of them.
class StubFactory : public kx::LayerFactory {
public:
    std::unique_ptr<kx::ButtonLayer> makeButton(std::string d, kx::QuestionPage& p) override {
        return std::make_unique<StubButton>(std::move(d), p);
    }
    std::unique_ptr<kx::FieldLayer> makeField(std::string d, kx::QuestionPage& p) override {
        return std::make_unique<StubField>(std::move(d), p);
    }
    std::unique_ptr<kx::DragLayer> makeDrag(std::string d, kx::QuestionPage& p) override {
        return std::make_unique<StubDrag>(std::move(d), p);
    }
    std::unique_ptr<kx::FeedbackLayer> makeFeedback(std::string d, kx::QuestionPage& p) override {
        return std::make_unique<StubFeedback>(std::move(d), p);
    }
};

// A page on a 632 x 407 canvas inside a shown window, with stand-in layers.
struct PageFixture {
    // The order of these members matters: they are destroyed in reverse, so the page goes before
    // the window and the host it was given. Moving page above them would leave it with dangling
    // references during its own destruction.
    TestHost host;
    QWidget window;
    std::unique_ptr<kx::QuestionPage> page;
    QTemporaryDir media;

    PageFixture() {
        // The trailing slash is needed because mediaPath simply joins folder and name.
        host.folder = media.path().toStdString() + "/";
        window.resize(632, 434);
        page = std::make_unique<kx::QuestionPage>(host, &window);
        page->canvas()->setGeometry(0, 0, 632, 407);
        // Has to come before a test calls buildPage, so that the factory is in place when the page
        // needs its answer layers.
        page->setLayerFactory(std::make_unique<StubFactory>());
        window.show();
    }

    std::string mediaPath(const std::string& name) const { return host.folder + name; }

    // With KX_RENDER_DIR set, every grab is also saved there for a look.
    QImage grab() {
        // Pending show, layout and paint events are handled first, so the image reflects the
        // latest changes. RGB32 has no transparency, which lets tests compare colours directly.
        QApplication::processEvents();
        QImage image = page->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (const QByteArray dir = qgetenv("KX_RENDER_DIR"); !dir.isEmpty()) {
            // Null when no test is running; the file is then named "page".
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            // Shared by all fixtures in the process, so a second grab in the same test gets a new
            // number and does not overwrite the first.
            static int serial = 0;
            image.save(QString::fromLocal8Bit(dir) + "/" + (test ? test->name() : "page") + "-" +
                       QString::number(++serial) + ".png");
        }
        return image;
    }
};

// Mouse input as the window system delivers it: to the topmost visible
// control under the point (ignored events travel to the parents).
inline QWidget* targetAt(QWidget* canvas, QPoint at) {
    // childAt returns null when no child lies under the point; the canvas itself is the target
    // then.
    QWidget* target = canvas->childAt(at);
    return target ? target : canvas;
}

inline void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    // Qt separates the button that caused an event from the buttons held after it. A move has no
    // causing button, and a release passes an empty set because the left button is already up.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), target->mapToGlobal(QPointF(local)), button, buttons,
                      Qt::NoModifier);
    // Delivered synchronously, so the event can live on the stack and the effects of its handler
    // are there on return.
    QApplication::sendEvent(target, &event);
}

// Press and release at a canvas point; the release goes to the pressed
// control, as the implicit mouse grab does.
inline void clickAt(QWidget* canvas, QPoint at) {
    // Looked up once, before the press, because the press may raise, move or hide controls. A
    // second lookup could send the release to another widget. The press must not delete the
    // target, since the release still uses it.
    QWidget* target = targetAt(canvas, at);
    const QPoint local = target->mapFrom(canvas, at);
    sendMouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, local, Qt::NoButton);
    QApplication::processEvents();
}

// Sends a move with no button held, which is hovering and not dragging.
inline void moveTo(QWidget* canvas, QPoint at) {
    QWidget* target = targetAt(canvas, at);
    sendMouse(target, QEvent::MouseMove, target->mapFrom(canvas, at), Qt::NoButton);
}

// Waits (at most 3 s) until no drag card of the page glides; false if one still does.
inline bool waitUntilNoCardGlides(kx::QuestionPage& page) {
    // qWaitFor keeps handling events between checks, so the glide can go on; a plain sleep would
    // block it until the time ran out.
    return QTest::qWaitFor(
        [&] {
            // The cast is unchecked: the page's drag layers must be kx::kxDrag objects. A page
            // that still uses StubFactory holds StubDrag layers and must not be passed here. Empty
            // slots are skipped.
            for (const auto& layer : page.dragLayers())
                if (layer && static_cast<kx::kxDrag*>(layer.get())->gliding()) return false;
            return true;
        },
        3000);
}

// The result is in the coordinates of the control's parent, so it fits clickAt only for direct
// children of the canvas. Even sizes round down: a 30 x 30 control at (10, 10) gives (24, 24).
inline QPoint centreOf(const QWidget* control) {
    return control->geometry().center();
}

// Visible children of the canvas from bottom to top.
inline std::vector<QWidget*> stackingOrder(QWidget* canvas) {
    std::vector<QWidget*> order;
    // Qt keeps child widgets in stacking order, and raise() moves one to the end of the list. The
    // window must be shown, or isVisible is false for all of them.
    for (QObject* child : canvas->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isVisible()) order.push_back(widget);
    }
    return order;
}

// A solid w x h picture of one colour, saved in the given format.
inline bool writePicture(const std::string& path, int w, int h, QColor colour, const char* format) {
    // The format is passed explicitly and the extension is ignored, so a test can write BMP data
    // under a .jpg name.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(QString::fromStdString(path), format);
}

// Qt reads GIF but cannot write it: a minimal GIF writer, one palette entry
// per distinct colour (at most 256), codes kept at 9 bits by clearing the
// table often.
inline bool writeGif(const std::string& path, const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> palette;
    std::vector<uint8_t> indices;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to opaque so that equal colours always match in the palette search.
            const QRgb c = image.pixel(x, y) | 0xFF000000u;
            auto it = std::find(palette.begin(), palette.end(), c);
            if (it == palette.end()) {
                // A 257th colour would not fit a one-byte index. The function gives up here,
                // before a file is created.
                if (palette.size() == 256) return false;
                palette.push_back(c);
                it = palette.end() - 1;
            }
            indices.push_back(uint8_t(it - palette.begin()));
        }
    std::string out = "GIF89a";
    // GIF stores 16-bit numbers with the low byte first: 632 is 0x0278 and becomes 0x78, 0x02.
    auto u16 = [&](int v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    u16(image.width());
    u16(image.height());
    out += char(0xF7); // global table of 256 entries
    out += char(0);
    out += char(0);
    // The header promises 256 entries, so unused ones are filled with black; a shorter table would
    // make a reader take picture data for colours.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < int(palette.size()) ? palette[i] : 0;
        out += char(qRed(c));
        out += char(qGreen(c));
        out += char(qBlue(c));
    }
    out += ',';
    u16(0);
    u16(0);
    u16(image.width());
    u16(image.height());
    out += char(0);
    out += char(8); // minimum code size
    std::string data;
    uint32_t bits = 0;
    int count = 0;
    // Packs 9-bit codes with the lowest bit first. Code 256 puts out the byte 0x00 and leaves one
    // bit set; a following 5 is shifted by one, giving 0x0B with 2 bits left over. At most 7 bits
    // wait between calls, so 32 bits are plenty.
    auto code = [&](int value) {
        bits |= uint32_t(value) << count;
        count += 9;
        while (count >= 8) {
            data += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        // 256 clears the decoder's table. A decoder adds one entry per code after the first, from
        // 258 on, so 254 pixels fill it up to 510. With longer runs it would reach 511 and switch
        // to 10-bit codes, and the fixed width here would no longer match.
        if (i % 254 == 0) code(256);
        code(indices[i]);
    }
    // 257 ends the code stream; the bits still waiting are then put out as one last byte padded
    // with zeros.
    code(257);
    if (count > 0) data += char(bits & 0xFF);
    // GIF data comes in blocks of at most 255 bytes, each after its length: 600 bytes become 255,
    // 255 and 90. The zero byte written after the loop ends the chain.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out += char(n);
        out += data.substr(at, n);
    }
    out += char(0);
    out += ';';
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) &&
           file.write(out.data(), qint64(out.size())) == qint64(out.size());
}

inline std::string pictureBlock(const std::string& file, int depth, int left, int top, int w, int h,
                                int position = 0, const std::string& extra = "") {
    // Extra entries come first: the first entry of a name wins.
    return "<kxPicture>" + extra + "<PictureLayer>" + std::to_string(depth) +
           "</PictureLayer><feedback>0</feedback>" + "<picFilePathAbs>" + file +
           "</picFilePathAbs><picOverFilePathAbs>0</picOverFilePathAbs>" +
           "<picDownFilePathAbs>0</picDownFilePathAbs><picAudioAbs>0</picAudioAbs><PictureLeft>" +
           std::to_string(left) + "</PictureLeft><PictureTop>" + std::to_string(top) +
           "</PictureTop><PictureWidth>" + std::to_string(w) + "</PictureWidth><PictureHeight>" +
           std::to_string(h) + "</PictureHeight><picPosition>" + std::to_string(position) + "</picPosition>" +
           "</kxPicture>";
}

// Here extra comes last, so by the first-entry rule noted in pictureBlock it can add entries such
// as colours but not replace the depth or geometry.
inline std::string shapeBlock(int depth, int left, int top, int w, int h, const std::string& extra = "") {
    return "<kxShape><ShapeLayer>" + std::to_string(depth) +
           "</ShapeLayer><feedback>0</feedback><ShapeLeft>" + std::to_string(left) +
           "</ShapeLeft><ShapeTop>" + std::to_string(top) + "</ShapeTop><ShapeWidth>" + std::to_string(w) +
           "</ShapeWidth><ShapeHeight>" + std::to_string(h) + "</ShapeHeight>" + extra + "</kxShape>";
}

// The text goes in unescaped, so a caller can pass nested kxLine entries. Font name, size and
// colour are written before extra; a test that needs others has to write its own kxText block.
inline std::string textBlock(const std::string& text, int depth, int left, int top, int w, int h,
                             const std::string& extra = "", const std::string& feedback = "0") {
    return "<kxText><TextLayer>" + std::to_string(depth) + "</TextLayer><feedback>" + feedback +
           "</feedback><textLeft>" + std::to_string(left) + "</textLeft><textTop>" + std::to_string(top) +
           "</textTop><textWidth>" + std::to_string(w) + "</textWidth><textHeight>" + std::to_string(h) +
           "</textHeight><kxFontName>DejaVu Sans</kxFontName><kxFontSize>12</kxFontSize>" +
           "<kxFontColour>clBlack</kxFontColour><kxString>" + text + "</kxString>" + extra + "</kxText>";
}

// A plain drag card "Lyon" (60 x 24) at left, top with two places of 80 x 30
// at y 50: Paris (mark 1) at parisLeft and Rome (mark 0) at romeLeft.
inline std::string lyonCard(int left, int top, int parisLeft, int romeLeft) {
    // Each place in targets is index, name, mark, left, top, width and height, closed by a
    // semicolon. With parisLeft 100 the first is "0,Paris,1,100,50,80,30;". There is no userAnswer
    // entry, so the card starts unplaced.
    return "<kxDrag><dragFilePathAbs>0</dragFilePathAbs><DragLeft>" + std::to_string(left) +
           "</DragLeft><DragTop>" + std::to_string(top) +
           "</DragTop><DragWidth>60</DragWidth><DragHeight>24</DragHeight><DragName>Lyon</"
           "DragName><targets>0,Paris,1," +
           std::to_string(parisLeft) + ",50,80,30;1,Rome,0," + std::to_string(romeLeft) +
           ",50,80,30;</targets><dragCanIntersect>0</dragCanIntersect><DragMarkIfNotSelected>0</"
           "DragMarkIfNotSelected>"
           "</kxDrag>";
}

// The name ends up as the object name of StubButton's widget, which lets a test find the control.
// An answer other than 0 makes the button start selected.
inline std::string buttonBlock(const std::string& name, int depth, int left, int top, int answer = 0) {
    return "<kxButton><ButtonLayer>" + std::to_string(depth) + "</ButtonLayer><buttonType>0</buttonType>" +
           "<buttonLeft>" + std::to_string(left) + "</buttonLeft><buttonTop>" + std::to_string(top) +
           "</buttonTop><userAnswer>" + std::to_string(answer) + "</userAnswer>" +
           "<buttonMarkIfSelected>1</buttonMarkIfSelected><ButtonName>" + name + "</ButtonName></kxButton>";
}

} // namespace kxtest
