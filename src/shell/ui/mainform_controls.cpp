// The control panel along the bottom of the main window: Cheat held and let
// go, Mark, the page slider, which controls each phase of a test enables,
// and the keys that reach all of it without a mouse.
#include "shell/ui/mainform.h"

#include "kxutils/markup.h"
#include "layers/ui/questionpage.h"
#include "shell/ui/controlpanel.h"
#include "widgets/ui/accessfactory.h"
#include "widgets/ui/colorbutton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>

using namespace kx;

namespace {

// The page slider as a screen reader hears it: a slider whose value is said
// as "Question 3 of 9" (the text the window keeps in a property of the
// slider), not as the bare 0-based index of a scroll bar.
constexpr char kValueTextProperty[] = "kxValueText";

class PageSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit PageSliderAccessible(QScrollBar* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    QScrollBar* slider() const { return static_cast<QScrollBar*>(widget()); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            const QString said = slider()->property(kValueTextProperty).toString();
            return said.isEmpty() ? QString::number(slider()->value() + 1) : said;
        }
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override { slider()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }
};

QAccessibleInterface* pageSliderAccessible(const QString&, QObject* object) {
    auto* slider = qobject_cast<QScrollBar*>(object);
    if (slider && slider->objectName() == QLatin1String("questionSlider"))
        return new PageSliderAccessible(slider);
    return nullptr;
}

// The scroll bar takes no keys of its own: with focus, the arrows step a page
// and Home and End go to the first and the last, all through its own actions.
class SliderKeys : public QObject {
public:
    explicit SliderKeys(QScrollBar* slider) : QObject(slider), frame(new SliderFocusFrame(slider)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The style draws no focus on a scroll bar: a frame of our own shows it.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            frame->setGeometry(static_cast<QWidget*>(watched)->rect());
            frame->setVisible(event->type() == QEvent::FocusIn);
            frame->raise();
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        auto* slider = static_cast<QScrollBar*>(watched);
        QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            action = QAbstractSlider::SliderSingleStepSub;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            action = QAbstractSlider::SliderSingleStepAdd;
            break;
        case Qt::Key_Home:
            action = QAbstractSlider::SliderToMinimum;
            break;
        case Qt::Key_End:
            action = QAbstractSlider::SliderToMaximum;
            break;
        default:
            return false;
        }
        slider->triggerAction(action);
        return true;
    }

private:
    class SliderFocusFrame : public QWidget {
    public:
        explicit SliderFocusFrame(QWidget* slider) : QWidget(slider) {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
            hide();
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setPen(QPen(QColor(31, 58, 95), 1, Qt::DashLine));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    };
    QWidget* frame;
};

} // namespace

void TMainForm::questionSliderScroll() {
    showQuestion(questionSlider_->value());
}

void TMainForm::CheatButtonMouseDown() {
    // Only a usable Cheat button shows answers; the phase decides that.
    if (CheatButton_->isHidden() || !CheatButton_->isEnabled()) return;
    questionPage->cheatShow();
}

void TMainForm::CheatButtonMouseUp() {
    // Also the Help button's mouse-up and every focus loss of Cheat: the page
    // restores answers only after a cheat press of its own.
    questionPage->cheatHide();
}

void TMainForm::MarkButClick() {
    // A Cheat key still held shows nothing once the page is marked.
    if (questionPage->cheating()) CheatButton_->setDown(false);
    questionPage->markPage(getTagValue(test_.testList, "ShowFeedback") != "0");
}

void TMainForm::applyPanelPhase(bool bankFound) {
    kx::applyPanelPhase(*this, bankFound);
}

void TMainForm::setTabChain() {
    std::vector<QWidget*> chain = questionPage->focusOrder();
    chain.push_back(StartTestButton_);
    chain.insert(chain.end(),
                 {HelpButton_, AutoPlay_, questionSlider_, CheatButton_, MarkButton_, FinishButton_});
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The slider has no caption of its own to be read out.
    QString name = namedText("PanelQuestionSlider");
    if (name.isEmpty()) name = questionSlider_->toolTip();
    questionSlider_->setAccessibleName(name);
    sayPageOfSlider();
}

void TMainForm::installPageSliderAccessible() {
    // Before the slider exists: an object's interface is made once, on first use.
    installAccessibleFactory(pageSliderAccessible);
}

void TMainForm::sayPageOfSlider() {
    QString said = namedText("PanelQuestionSliderValue");
    if (said.isEmpty()) said = QStringLiteral("%1 / %2");
    said = said.arg(questionSlider_->value() + 1).arg(questionSlider_->maximum() + 1);
    if (questionSlider_->property(kValueTextProperty).toString() == said) return;
    questionSlider_->setProperty(kValueTextProperty, said);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(questionSlider_, questionSlider_->value());
        QAccessible::updateAccessibility(&event);
    }
}

void TMainForm::setUpPanelKeys() {
    // Every panel control is reached with Tab and pressed with Space; Cheat
    // shows the answers while Space is held (a held key's repeats do not
    // count as presses). Clicking keeps the focus where it was.
    for (QWidget* control : {static_cast<QWidget*>(HelpButton_), static_cast<QWidget*>(AutoPlay_),
                             static_cast<QWidget*>(questionSlider_), static_cast<QWidget*>(CheatButton_),
                             static_cast<QWidget*>(MarkButton_), static_cast<QWidget*>(FinishButton_),
                             static_cast<QWidget*>(StartTestButton_)})
        control->setFocusPolicy(Qt::TabFocus);
    StartTestButton_->setAutoDefault(true); // Enter presses it too
    questionSlider_->installEventFilter(new SliderKeys(questionSlider_));

    // Pages change through the slider's own handler from anywhere in the window.
    const std::pair<QKeySequence, QAbstractSlider::SliderAction> pageKeys[] = {
        {QKeySequence(Qt::Key_PageUp), QAbstractSlider::SliderSingleStepSub},
        {QKeySequence(Qt::Key_PageDown), QAbstractSlider::SliderSingleStepAdd},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), QAbstractSlider::SliderToMinimum},
        {QKeySequence(Qt::CTRL | Qt::Key_End), QAbstractSlider::SliderToMaximum},
    };
    for (const auto& [keys, action] : pageKeys) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, [this, action = action] {
            if (questionSlider_->isEnabled()) questionSlider_->triggerAction(action);
        });
    }
}
