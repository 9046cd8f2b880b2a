/*
 * Draws a text layer in one QLabel. show() applies the feedback and depth rule and passes on to
 * draw(), which can also be called alone to redraw on the owner taken earlier. Each draw reads
 * geometry, font, colour and text from the definition again, and a subtitle loses its label while
 * subtitles are off.
 */
#include "layers/ui/kxtext.h"

#include "kxutils/cp1252.h"
#include "layers/colour.h"
#include "layers/pageblocks.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"
#include "layers/ui/screenscale.h"

#include <algorithm>

namespace kx {

namespace {
constexpr int kMaxFontSize = 4096;
} // namespace

kxText::kxText(std::string definition, QWidget* owner, QuestionPage& page)
    : kxObject(std::move(definition), owner, page), depth_(readInt("TextLayer", 6)) {}

kxText::~kxText() {
    release();
}

bool kxText::isSubtitle() const {
    return readInt("TextIsSubtitle", 0) != 0;
}

void kxText::show(int d, std::string_view feedbackId, QWidget* parent) {
    if (!acceptShow(d, depth_, feedbackId, parent)) return;
    draw(d);
}

void kxText::draw(int d) {
    if (d >= 0 && d != depth_) return;
    // Only the label goes; the owner stays known, so a later draw(-1) with subtitles on builds the
    // label again in the same place.
    if (readInt("TextIsSubtitle", 0) == 1 && !page_.host().subtitlesOn()) {
        release();
        return;
    }
    if (!owner_) return;
    if (!label_) {
        label_ = new QLabel(owner_);
        label_->setWordWrap(true);
        // Plain text: a "<" in the text is a character, "&" shows as itself.
        label_->setTextFormat(Qt::PlainText);
        label_->setAutoFillBackground(false);
        label_->setAttribute(Qt::WA_TranslucentBackground);
    }
    label_->setGeometry(onScreen(page_.scale(), readInt("textLeft", 0), readInt("textTop", 0),
                                 readInt("textWidth", 100), readInt("textHeight", 100)));

    // Zoomed, the label's own font is already scaled: start again from the page's.
    QFont font = page_.scale().actualSize() ? label_->font() : owner_->font();
    // Without a face name the family of the starting font stays.
    const std::string face = readText("kxFontName");
    if (!face.empty()) font.setFamily(QString::fromStdU16String(cp1252ToUtf16(face)));
    // Far beyond any page; also keeps the negation of the smallest integer defined.
    const int size = std::clamp(readInt("kxFontSize", 12), -kMaxFontSize, kMaxFontSize);
    // 12 gives 12 points and -16 gives 16 pixels; 0 leaves the size of the starting font.
    if (size > 0)
        font.setPointSize(size);
    else if (size < 0)
        font.setPixelSize(-size); // the platform's negative size counts pixels
    font.setBold(readInt("kxBold", 0) == 1);
    font.setItalic(readInt("kxItalic", 0) == 1);
    font.setUnderline(readInt("kxUnderline", 0) == 1);
    label_->setFont(onScreen(page_.scale(), font));

    const std::string colourText = readText("kxFontColour");
    // A text holding "<newColour" counts as the window text colour. That name must always parse:
    // the fallback below dereferences its result on every draw, even when the layer's own colour
    // is known.
    const auto colour =
        parseColour(colourText.find("<newColour") != std::string::npos ? "clWindowText" : colourText);
    QPalette palette = label_->palette();
    // Missing or unknown colours: the window text colour.
    palette.setColor(QPalette::WindowText, QColor::fromRgb(colour.value_or(*parseColour("clWindowText"))));
    label_->setPalette(palette);

    // The line markers are taken out while the text is still cp1252 bytes; only then is it
    // converted, and each CR LF pair becomes the single line feed that QLabel breaks at.
    QString text = QString::fromStdU16String(cp1252ToUtf16(withoutLineMarkers(readText("kxString"))));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    label_->setText(text);

    const int alignment = readInt("kxAlignment", 0);
    // 0 is left and 1 is centred; any other number, such as 2 or -1, aligns right.
    const Qt::Alignment horizontal =
        alignment == 0 ? Qt::AlignLeft : (alignment == 1 ? Qt::AlignHCenter : Qt::AlignRight);
    label_->setAlignment(horizontal | Qt::AlignTop);

    // Raising at every draw puts the text above its siblings, so among overlapping texts the one
    // drawn last is on top.
    label_->show();
    label_->raise();
}

void kxText::raiseControls() {
    if (label_) label_->raise();
}

void kxText::release() {
    releaseControl(label_);
}

} // namespace kx
