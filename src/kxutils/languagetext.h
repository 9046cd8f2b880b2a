// The numbered texts of a language file that the program itself shows or
// speaks, by what they say. The numbers are the language files' own
// ("0023 Are you sure ..."), so they never change; a text's spoken key is
// "x" followed by its number ("x23").
#pragma once

#include <string>

namespace kx {

enum class LanguageText : int {
    ProgramVersion = 9,
    ProgramDescription = 11,
    AuthorName = 14,
    CloseDuringExamCaption = 15,
    CloseDuringExam = 16,
    CloseDuringTest = 17,
    CloseUnsavedResults = 18,
    AuthorPreviewCaption = 19,
    BanksCannotBePrinted = 20,
    SaveResultsCaption = 21,
    NoResultsToSave = 22,
    ConfirmFinish = 23,
    TestFinishedCaption = 53,
    FinishedNothingShown = 54,
    FinishedLookThrough = 55,
    ResultsNotFoundCaption = 56,
    ResultsNotFound = 57,
    ExamInProgressCaption = 58,
    ResultsDuringExam = 59,
    ResultsOverPreTest = 60,
    ResultsOverTest = 61,
    ResultsOverUnsaved = 62,
    NewerVersionCaption = 63,
    NewerVersion = 64,
    NothingToShowCaption = 67,
    NothingToShow = 68,
    BankNotFoundCaption = 69,
    ResultsBankMissing = 70,
    BankNotFound = 71,
    BankDuringExam = 72,
    BankOverPreTest = 73,
    BankOverTest = 74,
    BankOverUnsaved = 75,
    NoQuestionsCaption = 76,
    NoQuestions = 77,
    NotABankCaption = 78,
    NotABank = 79,
    GettingReady = 80,
    PleaseWait = 81,
    UnpackingMedia = 82,
    AnswersFixed = 83,
    FillEveryBox = 84,
    MediaNote = 85,
    FlashNotAvailable = 86,
    MovieCannotPlay = 87,
    ResultsFolderNotWritable = 98,
    WrongPassword = 99,
    PasswordCaption = 100,
    ScreenTooSmall = 103,
    BanksNotAssociated = 104,
};

constexpr int textNumber(LanguageText text) {
    return static_cast<int>(text);
}

// The spoken-message key of a numbered text: "x23".
inline std::string spokenKey(LanguageText text) {
    return "x" + std::to_string(textNumber(text));
}

} // namespace kx
