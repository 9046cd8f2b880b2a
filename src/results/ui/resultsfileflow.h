// Results files of the open test: saving them (sealed to the examiner when
// the bank says so), and opening one again in place of whatever is open,
// with its reports and, where the results allow it, its bank's questions to
// page through. The window is asked, through the flow's view, only for what
// a window does.
#pragma once

#include "kxutils/languagetext.h"
#include "results/teststate.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

namespace kx {

class JournalFlow;

class ResultsFileFlow {
public:
    class View {
    public:
        virtual ~View() = default;
        // The language file's named text in a warning box, after its spoken
        // key; "%1", "%2", ... stand for args (as PlayerView::tell).
        virtual void tell(const std::string& name, const QStringList& args = {}) = 0;
        // The same in a plain box.
        virtual void inform(const std::string& name, const QStringList& args = {}) = 0;
        // The message window with caption and body, after the body's spoken key.
        virtual void showLanguageMessage(LanguageText caption, LanguageText body,
                                         const std::filesystem::path& file = {}) = 0;
        // The text's spoken key, then the text as a Yes/No question (true for
        // Yes) or in a plain box.
        virtual bool askLanguage(LanguageText question) = 0;
        virtual void informLanguage(LanguageText text) = 0;
        // Every change of the run state goes through the window, whose parts listen.
        virtual void setRunState(RunState state) = 0;

        // The reports on screen as rich text (empty when there is none).
        virtual std::string detailedReportRtf() const = 0;
        virtual std::string summaryReportRtf() const = 0;
        // A results file was written for the open test.
        virtual void resultsWritten() = 0;

        // Media play only when asked while results are shown.
        virtual void autoPlayOff() = 0;
        // The window forgets the bank or results it showed: the page, the
        // panel's answering controls, the bank's bytes.
        virtual void forgetShownTest() = 0;
        // Remembered in the recent results files.
        virtual void remember(const std::filesystem::path& file) = 0;
        // The file's reports replace any shown before (none when a text is
        // empty) and are shown as the test's results view says.
        virtual void showReports(const std::string& detailedRtf, const std::string& summaryRtf) = 0;
        // Every report goes.
        virtual void dropReports() = 0;
        // The bank of the results' questions read and its media unpacked;
        // false, having said why, when it cannot be read.
        virtual bool readBank(const std::filesystem::path& bank) = 0;
        // Sizes the window for pages of width x height, or says why it cannot (false).
        virtual bool fitWindowToPages(int width, int height) = 0;
        // The panel for paging through the results' questions (only the
        // reports when the bank was not found), and the first report or page.
        virtual void showResultsPages(bool bankFound) = 0;
    };

    ResultsFileFlow(TestState& test, View& view, JournalFlow& journal);

    // Writes the open test's results to path; false, having told the
    // candidate, when it could not be written (the run state then stays).
    bool save(const std::filesystem::path& path);

    // Opens the results file at path in place of whatever is open, asking
    // first when that would give up a test.
    void open(const std::filesystem::path& path);

private:
    TestState& test_;
    View& view_;
    JournalFlow& journal_;
};

} // namespace kx
