/*
 * Returns the dialog held in the main window's slot, or makes one, stores it there and has the
 * language file read again.
 */
#include "shell/ui/bankwindows.h"

#include "bank/ui/passworddialog.h"
#include "bank/ui/userdetailsdialog.h"
#include "shell/ui/mainform.h"

namespace kx {

namespace {

// A dialog made after the language was read still needs its texts.
void applyLanguage(TMainForm& form) {
    if (form.startCallDone()) form.loadLanguageFile();
}

} // namespace

TPassword* passwordDialog(TMainForm& form) {
    // The cast gives null for an empty slot and for a widget of another class; either way a new
    // dialog takes the slot.
    if (auto* dialog = qobject_cast<TPassword*>(form.passwordWindow())) return dialog;
    auto* dialog = new TPassword(&form, form.bankOpening());
    form.setPasswordWindow(dialog);
    applyLanguage(form);
    return dialog;
}

TUserDetails* userDetailsDialog(TMainForm& form) {
    if (auto* dialog = qobject_cast<TUserDetails*>(form.userDetailsWindow())) return dialog;
    auto* dialog = new TUserDetails(&form, form.bankOpening());
    form.setUserDetailsWindow(dialog);
    applyLanguage(form);
    return dialog;
}

} // namespace kx
