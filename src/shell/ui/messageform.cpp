#include "shell/ui/messageform.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

TMessageForm::TMessageForm(QWidget* mainWindow) : QWidget(mainWindow) {
    setObjectName(QStringLiteral("MessageForm"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Messages"));
    setFixedSize(294, 121);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(12);
    setFont(tahoma);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 294, 121);
    Message = new QLabel(Panel1);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setGeometry(0, 0, 294, 121);
    Message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Message->setWordWrap(true);
    Message->setMargin(6);
    Message->setAutoFillBackground(true);
    QPalette white = Message->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Message->setPalette(white);
    Message->setTextInteractionFlags(Qt::NoTextInteraction);
}

void TMessageForm::ShowMessageForm(const QString& caption, const QString& text) {
    setWindowTitle(caption);
    Message->setText(text);
    if (parentWidget() && !isVisible()) {
        QRect box = geometry();
        box.moveCenter(parentWidget()->frameGeometry().center());
        move(box.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void TMessageForm::FormDeactivate() {
    hide();
}

void TMessageForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) FormDeactivate();
}
