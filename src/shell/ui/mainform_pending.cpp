// The bank, test, page and results flow of the main window. These are
// do-nothing definitions for now, filled in as the bank, page and results work
// lands; the shell already calls them from the menus, the control panel, the
// command line and the hand-off.
#include "shell/ui/mainform.h"

void TMainForm::openResultsFile(const std::filesystem::path&) {}
void TMainForm::addRecentFile(const std::filesystem::path&) {}
void TMainForm::rebuildReopenMenu() {}
void TMainForm::saveRecentFiles() {}
void TMainForm::FileOpenItemClick() {}
void TMainForm::FinishButtonClick() {}
void TMainForm::SaveResults1Click() {}
void TMainForm::Print1Click() {}
void TMainForm::ResultsToggle(QAction*) {}
