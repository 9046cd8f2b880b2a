#include "bank/ui/bankopeningflow.h"

#include "results/ui/finishflow.h"
#include "results/ui/journalflow.h"
#include "widgets/ui/localdates.h"
#include "widgets/ui/qtext.h"

#include "bank/backgroundextraction.h"
#include "bank/bankbytes.h"
#include "bank/bankfile.h"
#include "bank/datestamps.h"
#include "bank/extraction.h"
#include "bank/questiondraw.h"
#include "bank/windowsize.h"
#include "kxutils/filters.h"
#include "kxutils/markup.h"
#include "kxutils/privatefolder.h"
#include "layers/mediapath.h"
#include "layers/pageblocks.h"
#include "seal/openbank.h"

#include <QDebug>
#include <algorithm>
#include <chrono>
#include <system_error>
#include <unistd.h>

namespace kx {

namespace {

// The question asked before leaving a state, if any is asked.
std::optional<LanguageText> abandonQuestionFor(RunState state) {
    switch (state) {
    case statePreTest:
        return LanguageText::BankOverPreTest;
    case stateTest:
        return LanguageText::BankOverTest;
    case stateFinished:
        return LanguageText::BankOverUnsaved;
    default:
        return std::nullopt;
    }
}

constexpr size_t kShortestFileHeader = 5;
constexpr size_t kMissingNamesShown = 10;
// A page whose media come within this long shows without the progress window.
constexpr std::chrono::milliseconds kQuietWait{150};
// How often a waiting page's progress window moves on and the wait looks up.
constexpr std::chrono::milliseconds kProgressStep{40};

// The names of entries in the order a warning lists them, the first few.
QString listedNames(const std::vector<std::string>& names) {
    QString listed;
    for (size_t i = 0; i < names.size() && i < kMissingNamesShown; ++i)
        listed += '\n' + toDisplayText(names[i]);
    if (names.size() > kMissingNamesShown) listed += QStringLiteral("\n…");
    return listed;
}

// The entries the pages name, in the order the candidate meets them: the
// pre-test pages, then the question pages.
std::vector<size_t> entriesInPageOrder(const MediaNameIndex& index, const std::string& preTestFileList,
                                       const std::string& questionFileList, size_t count) {
    std::vector<size_t> order;
    std::vector<bool> seen(count, false);
    for (const std::string* list : {&preTestFileList, &questionFileList}) {
        for (const std::string_view page : pageValues(*list)) {
            for (const size_t entry : index.entriesOf(page)) {
                if (entry >= count || seen[entry]) continue;
                seen[entry] = true;
                order.push_back(entry);
            }
        }
    }
    return order;
}

struct Refusal {
    LanguageText caption;
    LanguageText body;
};

// Why the lists read from a bank cannot make a test, if they cannot.
std::optional<Refusal> listsRefusal(const std::string& fileHeader, const std::string& testList,
                                    int64_t textLength, int64_t bankSize) {
    if (fileHeader.size() < kShortestFileHeader)
        return Refusal{LanguageText::NoQuestionsCaption, LanguageText::NoQuestions};
    // Entries whose distinct segments overlap would let a small bank write far
    // more than its own size into the work folder.
    if (planExtraction(fileHeader, textLength, bankSize).overlapping)
        return Refusal{LanguageText::NotABankCaption, LanguageText::NotABank};
    if (getTagInt(testList, "version", 0) >= 2)
        return Refusal{LanguageText::NewerVersionCaption, LanguageText::NewerVersion};
    return std::nullopt;
}

int64_t fileSizeOf(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}

// The file read as a bank without touching the open test, so that a running
// test is given up only for a bank that can take its place. A sealed bank is
// read once its password is given.
std::optional<Refusal> bankRefusal(const std::filesystem::path& path) {
    if (seal::isSealedBankFile(path)) return std::nullopt;
    const auto length = readBankTextLength(path);
    if (!length || *length < 1) return Refusal{LanguageText::NotABankCaption, LanguageText::NotABank};
    const auto lists = readBankLists(path, *length);
    if (!lists) return Refusal{LanguageText::NotABankCaption, LanguageText::NotABank};
    return listsRefusal(lists->fileHeader, lists->testList, *length, fileSizeOf(path));
}

} // namespace

BankOpeningFlow::BankOpeningFlow(TestState& test, View& view, JournalFlow& journal, FinishFlow& finish)
    : test_(test), view_(view), journal_(journal), finish_(finish) {}

BankOpeningFlow::~BankOpeningFlow() = default;

void BankOpeningFlow::open(const std::filesystem::path& path) {
    // A folder, a device or an unreadable file is "not found" too, before anything is reset.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error) || ::access(path.c_str(), R_OK) != 0) {
        view_.showLanguageMessage(LanguageText::BankNotFoundCaption, LanguageText::BankNotFound, path);
        return;
    }
    if (test_.runState == stateExam) {
        view_.showLanguageMessage(LanguageText::ExamInProgressCaption, LanguageText::BankDuringExam);
        return;
    }
    if (const auto question = abandonQuestionFor(test_.runState)) {
        if (const auto refusal = bankRefusal(path)) {
            view_.showLanguageMessage(refusal->caption, refusal->body, path);
            return;
        }
        const auto leave = journal_.askToLeave([&] { return view_.askLanguage(*question); });
        if (leave == JournalFlow::Leave::changed) open(path); // asked again about the test open now
        if (leave != JournalFlow::Leave::leave) return;
    }

    // The previous bank and its test are forgotten.
    view_.forgetShownBank();
    clearOpenTest(test_);
    test_.fileHeader.clear();
    test_.bankPath = path;
    forget();
    // A sealed bank is noise without its password: it is asked for before anything is read.
    if (seal::isSealedBankFile(path)) {
        view_.askSealedPassword(path);
        return;
    }
    readOpenedBank();
}

void BankOpeningFlow::forget() {
    stopExtraction();
    bankBytes_.reset();
    test_.sealed = false;
    test_.resultsKey.reset();
}

void BankOpeningFlow::refuseSealedBank() {
    view_.tell("SealedBankDamaged", {fromPath(test_.bankPath)});
}

void BankOpeningFlow::sealedBankTried(seal::OpenedBank opened) {
    if (!opened.bytes || !opened.sealed) {
        // Damaged, altered, cut short or unreadable: refused whole, naming the file.
        qWarning().noquote() << "sealed bank" << fromPath(test_.bankPath)
                             << "refused:" << QString::fromStdString(seal::describe(opened.error));
        refuseSealedBank();
        return;
    }
    bankBytes_ = std::move(opened.bytes);
    test_.sealed = true;
    test_.resultsKey = opened.resultsKey;
    readOpenedBank();
}

void BankOpeningFlow::readOpenedBank() {
    const std::filesystem::path path = test_.bankPath;
    if (!readTextLength()) return;
    test_.fileHeader = readLists();
    const int64_t bankSize = bankBytes_ ? bankBytes_->size() : fileSizeOf(path);
    if (const auto refusal = listsRefusal(test_.fileHeader, test_.testList, test_.bankTextLength, bankSize)) {
        view_.showLanguageMessage(refusal->caption, refusal->body, path);
        return;
    }

    view_.bankAccepted(path, getTagInt(test_.testList, "questionPreview", 0) == 0);
    // An unfinished test of this very bank in the journal is offered first.
    const JournalFlow::Offer offer = journal_.offerResume();
    if (offer.outcome == JournalFlow::Offer::Outcome::overtaken) return;
    if (offer.outcome == JournalFlow::Offer::Outcome::resume) {
        resume(*offer.record);
        return;
    }

    // A sealed bank's own password was checked by the unsealing: typing it once is enough.
    const std::string password = keepPrintable(getTagValue(test_.testList, "BankPassword"));
    if (test_.sealed || password.empty() || password == "0") {
        askUserDetails();
        return;
    }
    view_.askBankPassword(path);
}

bool BankOpeningFlow::readTextLength() {
    const auto length =
        bankBytes_ ? kx::readBankTextLength(*bankBytes_) : kx::readBankTextLength(test_.bankPath);
    test_.bankTextLength = length.value_or(0);
    if (test_.bankTextLength >= 1) return true;
    view_.showLanguageMessage(LanguageText::NotABankCaption, LanguageText::NotABank, test_.bankPath);
    return false;
}

std::string BankOpeningFlow::readLists() {
    auto lists = bankBytes_ ? kx::readBankLists(*bankBytes_, test_.bankTextLength)
                            : kx::readBankLists(test_.bankPath, test_.bankTextLength);
    if (!lists) return {};
    test_.testList = std::move(lists->testList);
    test_.questionFileList = std::move(lists->questionFileList);
    test_.preTestFileList = std::move(lists->preTestFileList);
    return std::move(lists->fileHeader);
}

bool BankOpeningFlow::readForResults(const std::filesystem::path& path) {
    forget();
    test_.bankPath = path;
    if (!readTextLength()) return false;
    test_.fileHeader = readLists();
    if (test_.fileHeader.size() < kShortestFileHeader) return false;
    extractMedia();
    return true;
}

void BankOpeningFlow::askUserDetails() {
    if (getTagInt(test_.testList, "shouldUserEnterDetails", 0) != 1) {
        prepareTest();
        return;
    }
    view_.askDetails({getTagValue(test_.testList, "userEntryLabel1"),
                      getTagValue(test_.testList, "userEntryLabel2"),
                      getTagValue(test_.testList, "userEntryLabel3")});
}

void BankOpeningFlow::prepareTest() {
    if (!extractMedia()) return;
    test_.lastQuestion = countPages(test_.preTestFileList) - 1;

    const WindowSize size = windowSizeOfBank(test_.questionFileList);
    if (!view_.fitWindowToPages(size.width, size.height)) return;
    view_.repaintNow();

    if (test_.lastQuestion < 0) {
        view_.startTest();
        return;
    }
    view_.showPreTest();
}

void BankOpeningFlow::resume(const JournalRecord& record) {
    if (!extractMedia()) return;
    const WindowSize size = windowSizeOfBank(test_.questionFileList);
    if (!view_.fitWindowToPages(size.width, size.height)) return;
    view_.repaintNow();

    // The password and the details were given when the test began; the
    // journal brings back the details, the stamps and the drawn order.
    test_.testList = record.testList;
    test_.questionFileList = record.questionFileList;
    if (record.runState != stateFinished) journal_.noteInterruption();
    resumeLastQuestion_ = record.lastQuestion;
    view_.startTest();
    resumeLastQuestion_.reset();
    if (test_.runState != stateTest && test_.runState != stateExam) return;
    if (record.runState == stateFinished) {
        // Scored and shown again from the journal's answers and stamps, without asking.
        if (!finish_.asking()) finish_.finish(false, false);
        return;
    }
    view_.showPage(std::clamp(record.shownPage, 0, test_.lastQuestion));
}

bool BankOpeningFlow::drawTest() {
    // A resumed test keeps the stamps and the order it was given when it began.
    QuestionDraw draw;
    if (resumeLastQuestion_) {
        draw = {test_.questionFileList, *resumeLastQuestion_};
    } else {
        const std::tm now = localNow();
        test_.testList = setTagValue(test_.testList, "testStartDate", compactDateStamp(now));
        test_.testList =
            setTagValue(test_.testList, "testStartDisplayDate", displayDateStamp(now, localDateNames()));

        // The pool is the bank's question pages whatever the pre-test pages left in
        // lastQuestion, so banks with several pre-test pages start like the others.
        draw = drawQuestions(test_.questionFileList, getTagInt(test_.testList, "NumberOfQuestions", 0),
                             getTagInt(test_.testList, "PresentInRandomOrder", 0) == 1, clockSeededRandom());
    }
    if (draw.lastQuestion < 0) {
        view_.warnLanguage(LanguageText::NoQuestions);
        return false;
    }
    test_.lastQuestion = draw.lastQuestion;
    test_.questionFileList = std::move(draw.questionFileList);
    return true;
}

bool BankOpeningFlow::startsAsExam() const {
    // A kiosk start makes every test an exam.
    return getTagInt(test_.testList, "isExam", 0) == 1 || kiosk_;
}

void BankOpeningFlow::stopExtraction() {
    ++waitTicket_;
    extraction_.reset();
    mediaIndex_.reset();
    damageTold_.clear();
}

bool BankOpeningFlow::extractMedia() {
    // Whatever an earlier bank still had to unpack stops before its folder is emptied.
    stopExtraction();
    view_.showProgress(LanguageText::GettingReady);
    if (!test_.workFolder.empty()) emptyFolder(test_.workFolder);
    test_.mediaNames.clear();
    test_.mediaFiles.clear();
    // The temp folder may have become usable since start-up.
    if (test_.workFolder.empty())
        test_.workFolder = ensurePrivateFolder(temporaryFolder(), "res376kx-" + std::to_string(::geteuid()));
    // Without a private work folder there is nowhere safe to put the media; pages
    // then find none, and the candidate is told why.
    if (test_.workFolder.empty()) {
        view_.hideProgress();
        const std::filesystem::path folder = temporaryFolder();
        view_.warn(view_.namedText("HardenWorkFolderFailed") + '\n' + fromPath(folder) + '\n' +
                   QString::fromLocal8Bit(privateFolderProblem(folder)));
        return true;
    }

    ExtractionResult result;
    if (bankBytes_) {
        view_.showProgress(LanguageText::UnpackingMedia);
        const auto progress = [this](int done, int total) { view_.setProgress(done, total); };
        result = kx::extractEmbeddedFiles(*bankBytes_, test_.bankTextLength, test_.fileHeader,
                                          test_.workFolder, progress);
    } else {
        auto bank = std::make_unique<PlainBankBytes>(test_.bankPath);
        MediaPlan plan = planMedia(test_.fileHeader, test_.bankTextLength, bank->size(), test_.workFolder);
        result = plan.result;
        if (!plan.refused()) {
            std::vector<std::string> names;
            for (const MediaEntry& entry : plan.result.media)
                names.push_back(entry.name);
            mediaIndex_ = std::make_shared<const MediaNameIndex>(names);
            // The first page's media come first; the order of the others is
            // worked out by the copying thread, from its own copy of the lists
            // (walking every page here would hold back the first one).
            const std::string& firstList =
                countPages(test_.preTestFileList) > 0 ? test_.preTestFileList : test_.questionFileList;
            const std::vector<size_t> first =
                mediaIndex_->entriesOf(getTagValue(firstList, questionFileTag(0)));
            BackgroundExtraction::Order then = [index = mediaIndex_, preTest = test_.preTestFileList,
                                                questions = test_.questionFileList, count = names.size()] {
                return entriesInPageOrder(*index, preTest, questions, count);
            };
            extraction_ = std::make_unique<BackgroundExtraction>(std::move(bank), std::move(plan),
                                                                 test_.workFolder, first, std::move(then));
        }
    }
    const size_t kept = std::min(result.media.size(), kMediaSlots);
    for (size_t c = 0; c < kept; ++c) {
        test_.mediaNames.push_back(result.media[c].name);
        test_.mediaFiles.push_back(result.media[c].file);
    }
    view_.hideProgress();
    if (result.damaged) {
        // A sealed bank altered since it was opened: its copies are gone, and so is the bank.
        test_.mediaNames.clear();
        test_.mediaFiles.clear();
        test_.testList.clear();
        test_.questionFileList.clear();
        test_.preTestFileList.clear();
        bankBytes_.reset();
        view_.setRunState(stateIdle);
        refuseSealedBank();
        return false;
    }
    if (result.spaceNeeded > 0) {
        const QString megabytes = QString::number((result.spaceNeeded + (1 << 20) - 1) >> 20);
        view_.warn(view_.namedText("HardenWorkFolderFull").arg(megabytes) + '\n' +
                   fromPath(test_.workFolder));
    } else if (result.overlapping) {
        view_.showLanguageMessage(LanguageText::NotABankCaption, LanguageText::NotABank, test_.bankPath);
    } else if (!result.missing.empty()) {
        // Once per bank, naming the files the pages will miss.
        view_.warn(view_.namedText("HardenBankDamaged") + listedNames(result.missing));
    }
    return true;
}

bool BankOpeningFlow::awaitPageMedia(const std::string& page, const std::string& nextPage) {
    if (!extraction_ || !mediaIndex_) return true;
    const std::vector<size_t> entries = mediaIndex_->entriesOf(page);
    // While the progress window paints, a timer may take the test on (its time
    // running out, another page, another bank): this page is then not wanted.
    const uint64_t ticket = ++waitTicket_;
    const RunState state = test_.runState;
    const int shown = test_.shownPage;
    const auto movedOn = [&] {
        return ticket != waitTicket_ || !extraction_ || test_.runState != state || test_.shownPage != shown;
    };
    if (!extraction_->waitFor(entries, kQuietWait)) {
        view_.showProgress(LanguageText::UnpackingMedia);
        bool ready = false;
        while (!movedOn()) {
            if ((ready = extraction_->waitFor(entries, kProgressStep))) break;
            // A stopped copy settles nothing more; the page shows what there is.
            if (extraction_->done()) break;
            view_.setProgress(static_cast<int>(extraction_->settledAmong(entries)),
                              static_cast<int>(entries.size()));
        }
        view_.hideProgress();
        if (!ready && movedOn()) return false;
    }

    // Copies that failed (a disc that cannot be read there) are told when a page needs them.
    std::vector<std::string> failed;
    for (const size_t entry : entries)
        if (entry < test_.mediaNames.size() &&
            extraction_->entry(entry) == BackgroundExtraction::Entry::failed &&
            damageTold_.insert(entry).second)
            failed.push_back(test_.mediaNames[entry]);
    if (!failed.empty()) {
        view_.warn(view_.namedText("HardenBankDamaged") + listedNames(failed));
        if (movedOn()) return false;
    }
    if (!nextPage.empty()) extraction_->prefer(mediaIndex_->entriesOf(nextPage));
    return true;
}

} // namespace kx
