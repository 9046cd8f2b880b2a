/*
 * Builds a small fixed-size tool window with a label above a bar; the constructor does all the
 * work, and both widgets are public, so the text and the progress are set on them directly.
 */
#include "shell/ui/progresswindow.h"

#include <QLabel>
#include <QProgressBar>

TProgress::TProgress(QWidget* mainWindow) : QWidget(mainWindow) {
    setObjectName(QStringLiteral("Progress"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(292, 48);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);

    ProgressLabel = new QLabel(QStringLiteral("Progress"), this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setGeometry(2, 5, 289, 16);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(2, 24, 288, 17);
    // A value of 50 fills half the bar.
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
}
