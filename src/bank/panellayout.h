// Where the control panel's buttons and slider go for a bank's options: Finish
// at the right edge, Mark and Cheat to its left when the bank shows them, and
// the slider reaching up to the leftmost of those.
#pragma once

namespace kx {

struct PanelOptions {
    bool exam = false; // hides Mark and Cheat whatever else is allowed
    bool allowMarking = false;
    bool allowCheating = false;
    bool showAnswer = false; // without allowCheating: the wide show-answer form of Cheat
    bool countdown = false;  // a time limit runs: its countdown left of the buttons
};

struct PanelMetrics {
    int clientWidth = 0;
    int sliderLeft = 144;
    int finishWidth = 50;
    int markWidth = 50;
};

struct ControlPanelLayout {
    int finishLeft = 0;
    bool markShown = false;
    int markLeft = 0;
    bool cheatShown = false;
    int cheatWidth = 50;
    int cheatLeft = 0;
    int cheatCaptionText = 0; // language text of the Cheat caption: 94 (cheat) or 88 (show answer)
    int sliderWidth = 0;
    bool countdownShown = false;
    int countdownLeft = 0;
};

inline constexpr int kCheatWidth = 50;
inline constexpr int kShowAnswerWidth = 100;
inline constexpr int kCountdownWidth = 60; // "10:00:00" at the panel's size
inline constexpr int kCheatCaptionText = 94;
inline constexpr int kShowAnswerCaptionText = 88;

ControlPanelLayout layoutControlPanel(const PanelMetrics& metrics, const PanelOptions& options);

} // namespace kx

namespace kx {

// What the bank allows beyond the layout, for the phase rule below.
struct PhaseOptions {
    bool questionPreview = false; // "questionPreview" not 0: no Finish during the test
    bool finishedViewing = false; // "allowFinishedQuestionViewing" not 0
    bool bankFound = true;        // an opened results file found its bank
    bool markShown = false;       // as the layout placed them
    bool cheatShown = false;
};

// Which controls of the panel work in a run state. AutoPlay: clearChecked
// unticks it (and autoPlay), enableAutoPlay makes it usable; otherwise it
// stays as it is.
struct PanelPhase {
    bool finish = false;
    bool mark = false;
    bool cheat = false;
    bool slider = false;
    bool clearAutoPlay = false;
    bool enableAutoPlay = false;
};

PanelPhase panelPhase(int runState, const PhaseOptions& options);

} // namespace kx
