// The two dialogs between opening a bank and its test. The main window keeps
// them in its passwordWindow and userDetailsWindow slots; they are made on
// first use when start-up has not made them.
#pragma once

class TMainForm;
class TPassword;
class TUserDetails;

namespace kx {

TPassword* passwordDialog(TMainForm& form);
TUserDetails* userDetailsDialog(TMainForm& form);

} // namespace kx
