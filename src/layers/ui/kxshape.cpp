/*
 * Turns the tagged entries of a shape layer into the geometry, form, pen and brush of one
 * ShapeWidget. The first accepted show() makes the widget and later ones restyle it, until
 * release() lets it go.
 */
#include "layers/ui/kxshape.h"

#include "layers/colour.h"
#include "layers/ui/questionpage.h"
#include "layers/ui/screenscale.h"

namespace kx {

kxShape::kxShape(std::string definition, QWidget* owner, QuestionPage& page)
    : kxObject(std::move(definition), owner, page), depth_(readInt("ShapeLayer", 6)) {}

kxShape::~kxShape() {
    // The widget is a child of the owner, which may outlive the layer, so it has to be released
    // here.
    release();
}

// Numbers outside 1 to 6 fill solid, 0 included. A missing entry does not get here as 0: show()
// passes 1 for it, which hatches.
Qt::BrushStyle kxShape::fillPattern(int shapeStyle) {
    switch (shapeStyle) {
    case 1:
        return Qt::BDiagPattern; // rising to the right
    case 2:
        return Qt::FDiagPattern; // falling to the right
    case 3:
        return Qt::CrossPattern;
    case 4:
        return Qt::DiagCrossPattern;
    case 5:
        return Qt::HorPattern;
    case 6:
        return Qt::VerPattern;
    default:
        return Qt::SolidPattern;
    }
}

Qt::PenStyle kxShape::penStyle(int shapePenStyle) {
    switch (shapePenStyle) {
    case 1:
        return Qt::DotLine;
    case 2:
        return Qt::DashLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

void kxShape::show(int d, std::string_view feedbackId, QWidget* parent) {
    // The owner is a guarded pointer: it reads null once the panel has been deleted.
    if (!acceptShow(d, depth_, feedbackId, parent) || !owner_) return;
    // No explicit raise: a shape's place comes from its creation in its pass.
    if (!shape_) shape_ = new ShapeWidget(owner_);
    shape_->setGeometry(onScreen(page_.scale(), readInt("ShapeLeft", 0), readInt("ShapeTop", 0),
                                 readInt("ShapeWidth", 20), readInt("ShapeHeight", 20)));
    const int form = readInt("ShapeShape", 0);
    shape_->setForm(form == 1   ? ShapeWidget::Form::RoundRect
                    : form == 2 ? ShapeWidget::Form::Ellipse
                                : ShapeWidget::Form::Rectangle);

    QPen pen = shape_->pen();
    // Width 0 means no outline. It needs NoPen, because Qt draws a pen of width 0 as a line one
    // pixel wide.
    if (const int width = readInt("ShapePenWidth", 0); width != 0) {
        pen.setWidth(page_.scale().toScreen(width));
        // Missing or unknown outline colour: the pen keeps its colour (black at first).
        if (auto colour = parseColour(readText("ShapePenColour"))) pen.setColor(QColor::fromRgb(*colour));
        pen.setStyle(penStyle(readInt("ShapePenStyle", 0)));
    } else {
        pen.setStyle(Qt::NoPen);
    }
    shape_->setPen(pen);

    QBrush brush = shape_->brush();
    // Missing or unknown fill colour: the brush keeps its colour (white at first).
    if (auto colour = parseColour(readText("ShapeColor"))) brush.setColor(QColor::fromRgb(*colour));
    // Transparency wins over the pattern, but only for exactly 1. The colour set above stays in
    // the brush, so a later show without a readable colour still has it.
    brush.setStyle(readInt("ShapeTransparent", 0) == 1 ? Qt::NoBrush : fillPattern(readInt("ShapeStyle", 1)));
    shape_->setBrush(brush);
    shape_->show();
}

void kxShape::raiseControls() {
    if (shape_) shape_->raise();
}

void kxShape::release() {
    // This also nulls the pointer, so a second release does nothing and the next accepted show
    // makes a new widget.
    releaseControl(shape_);
}

} // namespace kx
