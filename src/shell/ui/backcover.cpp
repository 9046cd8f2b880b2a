/*
 * Passes activation on to the main window whenever the cover is shown, activated or pressed.
 */
#include "shell/ui/backcover.h"

#include <QEvent>

// Has no parent, so it is a top-level window of its own; the main window is only pointed to, not
// owned.
TBackCoverWindow::TBackCoverWindow(QWidget* mainWindow) : QWidget(nullptr), mainWindow(mainWindow) {
    setObjectName(QStringLiteral("BackCoverWindow"));
    setWindowTitle(QStringLiteral("Kexel"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void TBackCoverWindow::showCover() {
    showMaximized();
    FormActivate();
}

void TBackCoverWindow::FormActivate() {
    if (!mainWindow) return;
    mainWindow->raise();
    mainWindow->activateWindow();
}

void TBackCoverWindow::FormClick() {
    FormActivate();
}

void TBackCoverWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event also comes when activation is lost, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TBackCoverWindow::mousePressEvent(QMouseEvent*) {
    FormClick();
}
