// Applies the control panel layout rule to the main window's controls from the
// test settings of the open bank.
#pragma once

class TMainForm;

namespace kx {

// honourExam: an exam bank hides Mark and Cheat (results files do not ask).
// enableButtons: Mark and Cheat are usable, as during a test; else shown disabled.
void applyControlPanelLayout(TMainForm& form, bool honourExam, bool enableButtons);

// Save Results, Print Setup and Print as the test settings allow.
void applyFileMenuPermissions(TMainForm& form);

// Enables the panel's controls for the run state (Mark and Cheat only where
// the layout shows them); see panelPhase.
void applyPanelPhase(TMainForm& form, bool bankFound);

// Slider from 0 to maximum at position 0, enabled, with no page counted as shown;
// moving it there shows nothing, the caller shows the page it wants.
void resetQuestionSlider(TMainForm& form, int maximum);

} // namespace kx
