// A borderless white window over the whole screen that hides the desktop
// behind the main window during an exam; any click puts the main window back
// in front.
#pragma once

#include <QWidget>

class TBackCoverWindow : public QWidget {
    Q_OBJECT
public:
    explicit TBackCoverWindow(QWidget* mainWindow);

    // Shown maximised over the screen, below the main window.
    void showCover();

    void FormActivate();
    void FormClick();

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* mainWindow;
};
