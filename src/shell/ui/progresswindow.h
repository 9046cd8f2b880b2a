// A small always-on-top window with a label and a bar, shown while a bank's
// files are unpacked.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

class TProgress : public QWidget {
    Q_OBJECT
public:
    explicit TProgress(QWidget* mainWindow);

    QLabel* ProgressLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
};
