// The bank, test, page and results flow of the main window. These are
// do-nothing definitions for now, filled in as the bank, page and results work
// lands; the shell already calls them from the menus, the control panel, the
// command line and the hand-off.
#include "shell/ui/mainform.h"

void TMainForm::CheatButtonMouseDown() {}
void TMainForm::CheatButtonMouseUp() {}
