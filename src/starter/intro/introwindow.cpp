/*
 * Reads the slide list and pages through it, by button or by a repeating timer. Page changes go
 * through showSlide, which keeps the index in range and sets the buttons to match. Whether the
 * show is playing is held only in the timer's active state, so code that starts or stops the timer
 * must also set the pause button's text.
 */
#include "introwindow.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

QList<IntroSlide> readIntroSlides(const QString& folder) {
    QList<IntroSlide> slides;
    QFile captions(folder + QStringLiteral("/captions.txt"));
    if (!captions.open(QIODevice::ReadOnly | QIODevice::Text)) return slides;
    while (!captions.atEnd()) {
        const QString line = QString::fromUtf8(captions.readLine()).trimmed();
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Skips lines without a tab. As trimming comes first, a picture name with an empty caption
        // loses its tab and is skipped too. Later tabs stay in the caption.
        if (tab <= 0) continue;
        slides.append({folder + QLatin1Char('/') + line.left(tab), line.mid(tab + 1)});
    }
    return slides;
}

// The parameter hides the member of the same name and is empty once moved from, so the body must
// write this->slides.
IntroWindow::IntroWindow(QList<IntroSlide> slides, int totalSeconds) : slides(std::move(slides)) {
    setWindowTitle(QStringLiteral("Kexel Introduction"));
    setStyleSheet(QStringLiteral("background: white;"));
    picture = new QLabel;
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(640, 480);
    caption = new QLabel;
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(QFont(QStringLiteral("DejaVu Sans"), 13));
    caption->setMinimumHeight(64);
    back = new QPushButton(QStringLiteral("< Back"));
    pause = new QPushButton(QStringLiteral("Pause"));
    next = new QPushButton(QStringLiteral("Next >"));
    position = new QLabel;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(pause);
    buttons->addWidget(next);
    buttons->addStretch();
    buttons->addWidget(position);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture, 1);
    layout->addWidget(caption);
    layout->addLayout(buttons);

    const int count = std::max(1, int(this->slides.size()));
    // With the default 240 seconds and 12 slides, each gets 20000 ms. The lower bounds prevent a
    // division by zero and a zero interval, which would fire continuously.
    timer.setInterval(std::max(1, totalSeconds * 1000 / count));
    // The last slide also gets its full interval: the timer fires once more there and only then
    // stops.
    connect(&timer, &QTimer::timeout, this, [this] {
        if (current + 1 < this->slides.size())
            showSlide(current + 1);
        else
            stop();
    });
    connect(back, &QPushButton::clicked, this, [this] { showSlide(current - 1); });
    connect(next, &QPushButton::clicked, this, [this] { showSlide(current + 1); });
    connect(pause, &QPushButton::clicked, this, [this] {
        if (timer.isActive()) {
            stop();
        } else {
            timer.start();
            pause->setText(QStringLiteral("Pause"));
        }
    });
    // Shown before the timer starts, so the first interval begins with the first page; without
    // slides it never starts.
    showSlide(0);
    if (!this->slides.isEmpty()) timer.start();
}

void IntroWindow::stop() {
    timer.stop();
    pause->setText(QStringLiteral("Play"));
}

void IntroWindow::showSlide(int index) {
    // Must come before the clamp, whose upper bound would be -1 for an empty list.
    if (slides.isEmpty()) {
        caption->setText(QStringLiteral("The pictures of this introduction are missing from this CD-ROM."));
        back->setEnabled(false);
        next->setEnabled(false);
        pause->setEnabled(false);
        return;
    }
    current = std::clamp(index, 0, int(slides.size()) - 1);
    // A picture that cannot be loaded gives a null pixmap: the area stays blank and the caption
    // still appears.
    picture->setPixmap(QPixmap(slides[current].picture));
    caption->setText(slides[current].caption);
    position->setText(QStringLiteral("%1 / %2").arg(current + 1).arg(slides.size()));
    back->setEnabled(current > 0);
    next->setEnabled(current + 1 < slides.size());
    if (timer.isActive()) timer.start(); // a click restarts the count for the new page
}
