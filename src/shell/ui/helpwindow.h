// The help window: five pages of how-to texts, each with its spoken message.
#pragma once

#include <QWidget>

class QLabel;
class QTabWidget;

namespace kx {
class MessageSpeaker;
}

class THelp : public QWidget {
    Q_OBJECT
public:
    // speaker may be null, which leaves the window silent. mainWindow becomes the Qt parent and
    // deletes this window along with itself.
    THelp(kx::MessageSpeaker* speaker, QWidget* mainWindow);

    void HelpPagesChange();
    void FormShow();
    void FormHide();
    void FormDeactivate();

    // These widgets belong to the Qt parent tree; the pointers only give access and must not be
    // deleted.
    QTabWidget* HelpPages = nullptr;
    QWidget* TabIntroduction = nullptr;
    QWidget* TabAutoPlay = nullptr;
    QWidget* TabCheat = nullptr;
    QWidget* TabMark = nullptr;
    QWidget* TabFinish = nullptr;
    QWidget* TabKeys = nullptr;
    QLabel* HowToTakeATestHeading = nullptr;
    QLabel* HelpIntro = nullptr;
    QLabel* HelpAutoPlay = nullptr;
    QLabel* HelpCheat = nullptr;
    QLabel* HelpMark = nullptr;
    QLabel* HelpFinish = nullptr;
    QLabel* HelpKeys = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Not owned: it has to stay valid as long as this window can be shown, hidden or switched.
    kx::MessageSpeaker* speaker;
};
