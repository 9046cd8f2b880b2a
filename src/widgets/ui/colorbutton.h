// The flat colour push button of the control panel and the dialogs: one face
// colour, a thin frame, no focus rectangle.
#pragma once

#include <QColor>
#include <QPushButton>

class TzColorBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TzColorBtn(QWidget* parent = nullptr);

    void setFaceColor(const QColor& color);
    QColor faceColor() const { return face; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor face{255, 242, 216};
};
