// The introduction's window: pictures with a caption each, paged forward and
// back or on their own.
#pragma once

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

struct IntroSlide {
    QString picture;
    QString caption;
};

// Reads <folder>/captions.txt: one "file<TAB>caption" line per slide, in order.
QList<IntroSlide> readIntroSlides(const QString& folder);

class IntroWindow : public QWidget {
public:
    // The whole show takes totalSeconds when left to run on its own.
    explicit IntroWindow(QList<IntroSlide> slides, int totalSeconds = 240);

    int currentSlide() const { return current; }
    bool playing() const { return timer.isActive(); }

    QLabel* picture;
    QLabel* caption;
    QLabel* position;
    QPushButton* back;
    QPushButton* pause;
    QPushButton* next;

private:
    void stop();
    void showSlide(int index);

    QList<IntroSlide> slides;
    int current = 0;
    QTimer timer;
};
