// The tutorial's window: the lesson banks in "lessons/" beside the program;
// choosing one starts the player on it.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QPushButton;

// "2-true-or-false.kxb" is shown as "True or false".
QString lessonName(const QString& file);

class TutorWindow : public QWidget {
public:
    // folder: where the tutorial lies.
    explicit TutorWindow(const QString& folder);

    QListWidget* lessons;
    QPushButton* start;

    // Test hook: while set, the message is appended here instead of shown in a modal box.
    static QStringList* recordedMessages;

private:
    void startLesson();
    QString findPlayer() const;

    QString folder;
};
