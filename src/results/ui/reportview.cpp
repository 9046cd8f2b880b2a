/*
 * Carries report text between the program's own paragraphs and Qt's text documents, and prints the
 * outcome. Filling a view turns paragraphs and runs into blocks and formatted text in a new
 * document, which then replaces the old one; saving walks the blocks and fragments back into
 * paragraphs. The small converters for text, character format and alignment work in pairs, so a
 * change to one needs the matching change in its partner. The font family is fixed on the way in
 * and not read back.
 */
#include "results/ui/reportview.h"

#include "results/reportlines.h"

#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace kx {

namespace {

QString fromUtf16(const std::u16string& text) {
    QString out = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    // A line break inside a paragraph; a plain line feed would start a new block.
    out.replace(QChar(u'\n'), QChar(QChar::LineSeparator));
    return out;
}

// The reverse of fromUtf16: line separators become line feeds again. The text is taken by value
// because the replacement edits it.
std::u16string toUtf16(QString text) {
    text.replace(QChar(QChar::LineSeparator), QChar(u'\n'));
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

QTextCharFormat charFormat(const CharFormat& format) {
    QTextCharFormat out;
    out.setFontFamilies(
        {QString::fromLatin1(kReportFont.data(), static_cast<qsizetype>(kReportFont.size()))});
    // Sizes are stored in half points, so 21 becomes 10.5 points.
    out.setFontPointSize(format.halfPoints / 2.0);
    out.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    out.setFontItalic(format.italic);
    return out;
}

CharFormat formatOf(const QTextCharFormat& format) {
    CharFormat out;
    // Adding 0.5 before the cut to a whole number rounds to the nearest half point: 10.5 gives
    // 21.5 and so 21. A format without a point size keeps the default of CharFormat.
    if (format.fontPointSize() > 0) out.halfPoints = static_cast<int>(format.fontPointSize() * 2 + 0.5);
    // Qt has many weights but CharFormat only bold or not, so DemiBold and heavier count as bold.
    out.bold = format.fontWeight() >= QFont::DemiBold;
    out.italic = format.fontItalic();
    return out;
}

Qt::Alignment qtAlignment(Alignment alignment) {
    switch (alignment) {
    case Alignment::Centre:
        return Qt::AlignHCenter;
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Justify:
        return Qt::AlignJustify;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

// The flags are tested one by one because the value may also hold vertical alignment bits. With
// none of the three set the paragraph is left aligned.
Alignment alignmentOf(Qt::Alignment alignment) {
    if (alignment & Qt::AlignHCenter) return Alignment::Centre;
    if (alignment & Qt::AlignRight) return Alignment::Right;
    if (alignment & Qt::AlignJustify) return Alignment::Justify;
    return Alignment::Left;
}

} // namespace

// The parent owns the control. Its size is taken once here and doesn't follow later changes of the
// parent.
QTextEdit* createReportControl(QWidget* parent, const char* name) {
    auto* view = new QTextEdit(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setReadOnly(true);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setGeometry(parent->rect());
    view->hide();
    return view;
}

void fillReport(QTextEdit* view, const RichText& text) {
    auto* document = new QTextDocument(view);
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    bool first = true;
    for (const Paragraph& paragraph : text) {
        QTextBlockFormat block;
        block.setAlignment(qtAlignment(paragraph.alignment));
        const QTextCharFormat mark = charFormat(paragraph.markFormat);
        // A new document already holds one empty block. The first paragraph styles that block
        // instead of inserting another, which would leave a blank line at the top.
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(mark);
            first = false;
        } else {
            cursor.insertBlock(block, mark);
        }
        for (const TextRun& run : paragraph.runs)
            cursor.insertText(fromUtf16(run.text), charFormat(run.format));
    }
    cursor.endEditBlock();
    // The view frees only its own first document; one of ours it leaves to us.
    QTextDocument* old = view->document();
    const bool ours = old && old->parent() == view;
    view->setDocument(document);
    if (ours) old->deleteLater();
    view->moveCursor(QTextCursor::Start);
}

RichText richTextOfDocument(const QTextDocument& document) {
    RichText text;
    // An empty document is one empty block: no paragraphs.
    if (document.isEmpty()) return text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Paragraph paragraph;
        paragraph.alignment = alignmentOf(block.blockFormat().alignment());
        paragraph.markFormat = formatOf(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const CharFormat format = formatOf(fragment.charFormat());
            // Qt can split text where formats differ in something CharFormat doesn't hold.
            // Neighbouring fragments that look equal here are joined, so "ab" and "cd" in the same
            // size and style become one run "abcd".
            if (!paragraph.runs.empty() && paragraph.runs.back().format == format) {
                paragraph.runs.back().text += toUtf16(fragment.text());
            } else {
                paragraph.runs.push_back({toUtf16(fragment.text()), format});
            }
        }
        text.push_back(std::move(paragraph));
    }
    return text;
}

void printReport(const QTextEdit* view, QPrinter* printer) {
    printer->setDocName(QStringLiteral("Results"));
    view->document()->print(printer);
}

void printWindowImage(QWidget* window, QPrinter* printer) {
    printer->setDocName(QStringLiteral("Results"));
    const QPixmap image = window->grab();
    QPainter painter;
    // If the printer can't be started, nothing is drawn.
    if (!painter.begin(printer)) return;
    const QRect page = painter.viewport();
    QSize size = image.size();
    // The largest size with the image's proportions that fits the page: an 800 by 600 image on a
    // 4000 by 6000 page becomes 4000 by 3000, placed at the top left.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    // The painter's coordinates are now those of the image and are mapped onto the viewport, so
    // the drawing below needs no scaling of its own.
    painter.setWindow(image.rect());
    painter.drawPixmap(0, 0, image);
    painter.end();
}

} // namespace kx
