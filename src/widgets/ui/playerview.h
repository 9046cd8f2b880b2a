// What the flows of the open test (opening a bank, the journal, the finish)
// ask of the window: only what a window can do. The main window is the view
// of the running player; a flow's own tests give it a scripted one.
#pragma once

#include <QStringList>
#include <string>

namespace kx {

class PlayerView {
public:
    virtual ~PlayerView() = default;
    // The language file's named text `name` in a warning box, after its
    // spoken key ("x" + name) is said; "%1", "%2", ... stand for args.
    virtual void tell(const std::string& name, const QStringList& args = {}) = 0;
    // The same as a Yes/No question; true for Yes. Anything may happen while
    // the box waits (a later start hands over a file, time runs out): the
    // asker checks afterwards that its question still stands.
    virtual bool ask(const std::string& name, const QStringList& args = {}) = 0;
};

// Text with "%1", "%2", ... replaced by args in one pass (an argument that
// itself holds "%2" stays as it is).
QString withArguments(const QString& text, const QStringList& args);

} // namespace kx
