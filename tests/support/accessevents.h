// What a screen reader hears: while an AccessEvents lives, accessibility is
// switched on as an assistive technology would switch it on, and every event
// the widgets send is kept, with the object's role and texts read at the
// moment it was sent (a reader asks for them as the event arrives).
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <vector>

namespace kxtest {

struct HeardEvent {
    QAccessible::Event type = QAccessible::InvalidEvent;
    QPointer<QObject> object;
    QAccessible::Role role = QAccessible::NoRole;
    QString name, description, value;
    // StateChanged: the states that changed; ValueChanged: the new value.
    QAccessible::State changed;
    QVariant newValue;
};

class AccessEvents {
public:
    AccessEvents();
    ~AccessEvents();
    AccessEvents(const AccessEvents&) = delete;
    AccessEvents& operator=(const AccessEvents&) = delete;

    const std::vector<HeardEvent>& all() const { return heard_; }
    // The events of one kind sent for one object, oldest first.
    std::vector<HeardEvent> of(const QObject* object, QAccessible::Event type) const;
    void clear() { heard_.clear(); }

private:
    static void record(QAccessibleEvent* event);
    std::vector<HeardEvent> heard_;
};

} // namespace kxtest
