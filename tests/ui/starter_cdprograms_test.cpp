// The CD's introduction and tutorial windows on the offscreen platform.
#include "introwindow.h"
#include "support/uitest.h"
#include "tutorwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Puts three small pictures and a captions.txt into a temporary folder, one line per picture with
// a tab between file name and caption. The tests read their slides from it, so the expected counts
// and captions below follow from this loop.
class Introduction : public testing::Test {
protected:
    void SetUp() override {
        QFile captions(folder.filePath("captions.txt"));
        ASSERT_TRUE(captions.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 3; ++i) {
            QImage picture(40, 30, QImage::Format_RGB32);
            // Hues 90, 180 and 270 for i = 1, 2, 3, so no two pictures look alike.
            picture.fill(QColor::fromHsv(i * 90, 200, 200));
            picture.save(folder.filePath(QStringLiteral("s%1.png").arg(i)));
            captions.write(QStringLiteral("s%1.png\tCaption %1\n").arg(i).toUtf8());
            // Placed after the first slide, so the "3 / 3" expected later shows that such a line
            // is skipped without ending the reading.
            if (i == 1) captions.write("a line without a tab is no slide\n");
        }
    }
    QTemporaryDir folder;
};

TEST_F(Introduction, PagesForwardAndBackWithCaptions) {
    IntroWindow window(readIntroSlides(folder.path()));
    window.show();
    EXPECT_EQ(window.windowTitle(), "Kexel Introduction");
    EXPECT_EQ(window.currentSlide(), 0);
    EXPECT_EQ(window.caption->text(), "Caption 1");
    EXPECT_FALSE(window.picture->pixmap().isNull());
    EXPECT_FALSE(window.back->isEnabled());
    EXPECT_TRUE(window.playing());

    // Two clicks lead from index 0 to index 2, the last one. currentSlide() counts from 0 while
    // the position label counts from 1.
    kxtest::mouseClick(window.next);
    kxtest::mouseClick(window.next);
    EXPECT_EQ(window.caption->text(), "Caption 3");
    EXPECT_EQ(window.position->text(), "3 / 3");
    EXPECT_FALSE(window.next->isEnabled());
    // Back from index 2 to 1, the only one of the three slides with a neighbour on both sides, so
    // both buttons must be enabled.
    kxtest::mouseClick(window.back);
    EXPECT_EQ(window.currentSlide(), 1);
    EXPECT_TRUE(window.next->isEnabled() && window.back->isEnabled());

    kxtest::mouseClick(window.pause);
    EXPECT_FALSE(window.playing());
    EXPECT_EQ(window.pause->text(), "Play");
    kxtest::mouseClick(window.pause);
    EXPECT_TRUE(window.playing());
}

TEST_F(Introduction, RunsOnItsOwnToTheLastSlideAndStops) {
    IntroWindow window(readIntroSlides(folder.path()), 0); // no time per slide at all
    window.show();
    QElapsedTimer clock;
    clock.start();
    // The limit of five seconds turns a show that never stops into a failed expectation below
    // instead of a test that hangs.
    while (window.playing() && clock.elapsed() < 5000) {
        kxtest::settle();
        QThread::msleep(5);
    }
    EXPECT_FALSE(window.playing());
    // Index 2 is the last slide: the show stays there and does not wrap round to 0.
    EXPECT_EQ(window.currentSlide(), 2);
    EXPECT_EQ(window.pause->text(), "Play");
}

TEST(IntroductionWithoutPictures, SaysSoAndOffersNothing) {
    QTemporaryDir empty;
    IntroWindow window(readIntroSlides(empty.path()));
    EXPECT_TRUE(window.caption->text().contains("missing"));
    EXPECT_FALSE(window.next->isEnabled() || window.back->isEnabled() || window.pause->isEnabled());
    EXPECT_FALSE(window.playing());
}

class Tutor : public testing::Test {
protected:
    void SetUp() override {
        // The pointer is static and outlives the fixture, while the list it points to does not;
        // TearDown() therefore has to reset it.
        TutorWindow::recordedMessages = &messages;
        QDir(folder.path()).mkpath("lessons");
        // Created out of order and with one file of another kind, so the list can only come out
        // right if it is sorted and filtered. Each unnamed QFile creates an empty file and closes
        // it at the end of the statement.
        for (const char* name : {"2-true-or-false.kxb", "1-answer-buttons.kxb", "notes.txt"})
            QFile(folder.filePath(QStringLiteral("lessons/") + name)).open(QIODevice::WriteOnly);
    }
    void TearDown() override { TutorWindow::recordedMessages = nullptr; }
    // Writes a shell script named KXX that appends its arguments as one line to started.log beside
    // itself; started() reads that log back.
    void addPlayer() const {
        QFile stub(folder.filePath("KXX"));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/started.log\"\n");
        // Closing writes out the buffered text, so the script is complete before anything can run
        // it.
        stub.close();
        stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    }
    // The player's command lines so far, once `count` have arrived (or after a while).
    QStringList started(int count) const {
        QStringList lines;
        QElapsedTimer clock;
        clock.start();
        // The log is written by other processes, so each round opens and reads it afresh. A log
        // that does not exist yet leaves the list empty, and after a timeout the caller gets the
        // lines read so far and fails on their number.
        do {
            QFile log(folder.filePath("started.log"));
            if (log.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
            if (lines.size() >= count) break;
            QThread::msleep(20);
        } while (clock.elapsed() < 5000);
        return lines;
    }
    QTemporaryDir folder;
    QStringList messages;
};

TEST_F(Tutor, ListsTheLessonsAndStartsThePlayerOnTheOneChosen) {
    addPlayer();
    TutorWindow window(folder.path());
    window.show();
    kxtest::settle();
    EXPECT_EQ(window.windowTitle(), "Kexel Tutor");
    ASSERT_EQ(window.lessons->count(), 2);
    // "1-answer-buttons.kxb" becomes "Answer buttons": the number and the extension go, the
    // hyphens turn into spaces and the first letter is a capital.
    EXPECT_EQ(window.lessons->item(0)->text(), "Answer buttons");
    EXPECT_EQ(window.lessons->item(1)->text(), "True or false");

    // Nothing has been selected yet, so this click also shows that the first lesson is the one
    // chosen at the start.
    kxtest::mouseClick(window.start);
    window.lessons->setCurrentRow(1);
    kxtest::keyClick(window.lessons, Qt::Key_Return);
    QStringList lines = started(2);
    lines.sort(); // the two starts run side by side
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "openShellCall " + folder.filePath("lessons/1-answer-buttons.kxb"));
    EXPECT_EQ(lines[1], "openShellCall " + folder.filePath("lessons/2-true-or-false.kxb"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Tutor, WithoutAPlayerSaysToInstallFirst) {
    QTemporaryDir home;
    const QByteArray path = qgetenv("PATH"), oldHome = qgetenv("HOME");
    // Both variables point to an empty folder, so a player installed on the test machine cannot be
    // found through them.
    qputenv("PATH", home.path().toLocal8Bit());
    qputenv("HOME", home.path().toLocal8Bit());
    {
        TutorWindow window(folder.path());
        window.show();
        kxtest::mouseClick(window.start);
    }
    // Restored before the first ASSERT, which leaves the test at once when it fails and would hand
    // the changed environment on to later tests.
    qputenv("PATH", path);
    qputenv("HOME", oldHome);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("not installed"));
}

TEST(TutorWithoutLessons, OffersNothingToStart) {
    QTemporaryDir empty;
    TutorWindow window(empty.path());
    EXPECT_EQ(window.lessons->count(), 0);
    EXPECT_FALSE(window.start->isEnabled());
}

} // namespace
