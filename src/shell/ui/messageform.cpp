/*
 * Builds a fixed-size tool window that shows one text above an OK button and uses the same widgets
 * again for the next message. ShowMessageForm fills in the caption and text, places the window and
 * gives the button the focus. The button, the closing keys and the loss of activation end in
 * FormDeactivate, which just hides the window. The caller is not held up, so a second message
 * replaces a first that is still showing.
 */
#include "shell/ui/messageform.h"

#include "widgets/ui/accessfactory.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kButtonRow = 36;

// A screen reader reads the window as a dialog: its title, then its text.
QAccessibleInterface* messageFormAccessible(const QString&, QObject* object) {
    // Null for an object of another class, so the dialog role goes to this form alone.
    auto* form = qobject_cast<TMessageForm*>(object);
    return form ? new QAccessibleWidget(form, QAccessible::Dialog) : nullptr;
}
} // namespace

TMessageForm::TMessageForm(QWidget* mainWindow) : QWidget(mainWindow) {
    kx::installAccessibleFactory(messageFormAccessible);
    setObjectName(QStringLiteral("MessageForm"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Messages"));
    // The message's own 294 x 121, and a row below for the OK button.
    setFixedSize(294, 121 + kButtonRow);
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
    // A label normally leaves its background unpainted; without the fill the white set below would
    // not show.
    Message->setAutoFillBackground(true);
    QPalette white = Message->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Message->setPalette(white);
    Message->setTextInteractionFlags(Qt::NoTextInteraction);

    OkButton = new QPushButton(tr("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // x is 208, which leaves 6 pixels to the right edge; the height of 26 leaves 5 above and 5
    // below in the 36-pixel row.
    OkButton->setGeometry(294 - 86, 121 + 5, 80, kButtonRow - 10);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &TMessageForm::FormDeactivate);
    setFocusProxy(OkButton);
}

void TMessageForm::keyPressEvent(QKeyEvent* event) {
    // A key that the focused button ignores, such as Escape, travels up to this window.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FormDeactivate();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TMessageForm::ShowMessageForm(const QString& caption, const QString& text) {
    setWindowTitle(caption);
    Message->setText(text);
    // Centred only when it was hidden: a message that replaces a visible one stays where the
    // candidate may have moved the window.
    if (parentWidget() && !isVisible()) {
        QRect box = geometry();
        box.moveCenter(parentWidget()->frameGeometry().center());
        move(box.topLeft());
    }
    // The text is the window's description too, read out with its title.
    setAccessibleDescription(text);
    Message->setAccessibleName(text);
    show();
    raise();
    activateWindow();
    OkButton->setFocus();
}

void TMessageForm::FormDeactivate() {
    hide();
}

void TMessageForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event comes when activation is gained as well as lost; only the loss may hide the
    // window, or it would vanish as soon as it was shown.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) FormDeactivate();
}
