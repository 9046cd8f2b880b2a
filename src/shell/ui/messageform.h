// The non-modal message window: most of the player's messages appear here and
// stay until another window of the program is activated, or until the
// candidate presses its OK button, Return or Escape (the button has the focus,
// so a keyboard or a screen reader reaches the message at once).
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

class TMessageForm : public QWidget {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* mainWindow);

    // Replaces caption and text and shows the window without making it modal.
    void ShowMessageForm(const QString& caption, const QString& text);
    void FormDeactivate();

    QFrame* Panel1 = nullptr;
    QLabel* Message = nullptr;
    QPushButton* OkButton = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
