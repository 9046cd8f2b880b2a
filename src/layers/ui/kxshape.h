// The shape layer: rectangle, rounded rectangle or ellipse with an outline
// (width, colour, pen style) and a solid, hatched or no fill.
#pragma once

#include "layers/ui/kxobject.h"
#include "layers/ui/shapewidget.h"

#include <QPointer>

namespace kx {

class kxShape : public kxObject {
public:
    kxShape(std::string definition, QWidget* owner, QuestionPage& page);
    ~kxShape() override;

    void show(int d, std::string_view feedbackId, QWidget* parent);
    void release();
    void raiseControls();

    int depth() const { return depth_; }
    ShapeWidget* shape() const { return shape_; }

    // Fill pattern of "ShapeStyle" (1 also when missing).
    static Qt::BrushStyle fillPattern(int shapeStyle);
    // Outline style of "ShapePenStyle".
    static Qt::PenStyle penStyle(int shapePenStyle);

private:
    int depth_;
    QPointer<ShapeWidget> shape_;
};

} // namespace kx
