#include "results/ui/resultsfileflow.h"

#include "results/ui/journalflow.h"
#include "widgets/ui/qtext.h"

#include "bank/bankfile.h"
#include "bank/windowsize.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"
#include "results/resultsfile.h"
#include "seal/sealedresults.h"

#include <optional>
#include <system_error>
#include <utility>

namespace kx {

namespace {

// Why a results file's text cannot be shown (caption and text), if it cannot.
std::optional<std::pair<LanguageText, LanguageText>> resultsRefusal(const std::string& text) {
    if (getTagInt(text, "version", 0) >= 2)
        return std::make_pair(LanguageText::NewerVersionCaption, LanguageText::NewerVersion);
    const std::string settings = decodeResultsFile(text).testSettings;
    if (resultsViewFor(settings) == 0 && getTagInt(settings, "allowFinishedQuestionViewing", 0) == 0)
        return std::make_pair(LanguageText::NothingToShowCaption, LanguageText::NothingToShow);
    return std::nullopt;
}

// The question asked before a results file takes the place of a test, if any is asked.
std::optional<LanguageText> abandonQuestionFor(RunState state) {
    switch (state) {
    case statePreTest:
        return LanguageText::ResultsOverPreTest;
    case stateTest:
        return LanguageText::ResultsOverTest;
    case stateFinished:
        return LanguageText::ResultsOverUnsaved;
    default:
        return std::nullopt;
    }
}

} // namespace

ResultsFileFlow::ResultsFileFlow(TestState& test, View& view, JournalFlow& journal)
    : test_(test), view_(view), journal_(journal) {}

bool ResultsFileFlow::save(const std::filesystem::path& path) {
    const ResultsFile file = makeResultsFile(view_.detailedReportRtf(), view_.summaryReportRtf(),
                                             test_.bankPath, test_.testList, test_.questionFileList, path);
    std::string reason;
    // Sealed to the examiner's key when the bank carries one: only the examiner reads it.
    if (!seal::writeResultsFileFor(file, test_.resultsKey, path, &reason)) {
        // Not saved: the run state stays as it was, so closing still warns about unsaved results.
        view_.tell("ResultsSaveFailed", {fromPath(path), QString::fromLocal8Bit(reason.c_str())});
        return false;
    }
    if (test_.runState == stateFinished) journal_.remove(); // saved: nothing of the test can be lost now
    view_.resultsWritten();
    view_.setRunState(stateResults);
    return true;
}

void ResultsFileFlow::open(const std::filesystem::path& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) {
        view_.showLanguageMessage(LanguageText::ResultsNotFoundCaption, LanguageText::ResultsNotFound);
        return;
    }
    // Sealed for the examiner: nothing here can read it, and nothing open is left for it.
    if (seal::isSealedResultsFile(path)) {
        view_.inform("SealedResultsFile", {fromPath(path)});
        return;
    }
    if (test_.runState == stateExam) {
        view_.showLanguageMessage(LanguageText::ExamInProgressCaption, LanguageText::ResultsDuringExam);
        return;
    }
    const std::string text = readKxFile(path);
    if (const auto question = abandonQuestionFor(test_.runState)) {
        // A running test is given up only for a file that can be shown in its place.
        if (const auto refusal = resultsRefusal(text)) {
            view_.showLanguageMessage(refusal->first, refusal->second);
            return;
        }
        const auto leave = journal_.askToLeave([&] { return view_.askLanguage(*question); });
        if (leave == JournalFlow::Leave::changed) open(path); // asked again about the test open now
        if (leave != JournalFlow::Leave::leave) return;
    }

    // Pages of results play their media only when asked.
    view_.autoPlayOff();
    view_.forgetShownTest();
    clearOpenTest(test_);
    view_.setRunState(stateResults);

    if (getTagInt(text, "version", 0) >= 2) {
        view_.showLanguageMessage(LanguageText::NewerVersionCaption, LanguageText::NewerVersion);
        return;
    }
    const ResultsFile results = decodeResultsFile(text);
    test_.testList = results.testSettings;
    view_.remember(path);

    test_.resultsView = resultsViewFor(test_.testList);
    const bool paging = getTagInt(test_.testList, "allowFinishedQuestionViewing", 0) != 0;
    // Reports of an earlier test must not show through when this file lacks one.
    if (test_.resultsView == 0 && !paging) {
        view_.dropReports();
        view_.showLanguageMessage(LanguageText::NothingToShowCaption, LanguageText::NothingToShow);
        return;
    }
    if (test_.resultsView > 0) {
        view_.showReports(results.detailedRtf, results.summaryRtf);
    } else {
        view_.showReports({}, {});
    }
    if (!paging) return;

    const std::string settings = test_.testList;
    bool bankFound = false;
    if (const auto bank = locateResultsBank(results, path)) {
        if (!view_.readBank(*bank)) return;
        bankFound = true;
    } else {
        view_.informLanguage(LanguageText::ResultsBankMissing);
    }
    // The results' own settings, not the bank's as it is now, say what may be seen.
    test_.testList = settings;
    test_.questionFileList = results.qList;

    const WindowSize size = windowSizeOfBank(test_.questionFileList);
    if (!view_.fitWindowToPages(size.width, size.height)) return;
    test_.lastQuestion = countPages(test_.questionFileList) - 1;
    view_.showResultsPages(bankFound);
}

} // namespace kx
