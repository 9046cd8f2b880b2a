/*
 * Keeps a copy of the accessibility events Qt sends, so that a test can ask afterwards what was
 * announced. The constructor registers `record` with Qt and switches the platform's accessibility
 * on; `record` then appends to the object that `listening` points to. Qt takes a plain function as
 * handler, so this shared pointer is the way back to the object, and one recorder at a time can be
 * served.
 */
#include "support/accessevents.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace kxtest {
namespace {

AccessEvents* listening = nullptr;

// Qt sends nothing while no assistive technology is listening; the offscreen
// platform has the switch but nothing to flip it.
void setListening(bool on) {
    if (QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility* access = platform->accessibility()) access->setActive(on);
}

} // namespace

AccessEvents::AccessEvents() {
    listening = this;
    QAccessible::installUpdateHandler(&AccessEvents::record);
    setListening(true);
}

AccessEvents::~AccessEvents() {
    setListening(false);
    QAccessible::installUpdateHandler(nullptr);
    listening = nullptr;
}

// Texts are read here because the event lasts no longer than this call. Without an interface the
// entry keeps NoRole and empty texts.
void AccessEvents::record(QAccessibleEvent* event) {
    if (!listening) return;
    HeardEvent heard;
    heard.type = event->type();
    heard.object = event->object();
    if (QAccessibleInterface* access = event->accessibleInterface()) {
        heard.role = access->role();
        heard.name = access->text(QAccessible::Name);
        heard.description = access->text(QAccessible::Description);
        heard.value = access->text(QAccessible::Value);
    }
    // The event's type decides which subclass the cast may assume.
    if (event->type() == QAccessible::StateChanged)
        heard.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    else if (event->type() == QAccessible::ValueChanged)
        heard.newValue = static_cast<QAccessibleValueChangeEvent*>(event)->value();
    listening->heard_.push_back(std::move(heard));
}

std::vector<HeardEvent> AccessEvents::of(const QObject* object, QAccessible::Event type) const {
    std::vector<HeardEvent> found;
    // A destroyed object's QPointer turns null, so its events no longer match its old address.
    for (const HeardEvent& heard : heard_)
        if (heard.object == object && heard.type == type) found.push_back(heard);
    return found;
}

} // namespace kxtest
