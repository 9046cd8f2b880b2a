// Shared pieces of the bank-flow tests: the real player windows in a private
// program folder with a language whose text n reads "T<n>", banks written with
// the bank writer or put together byte by byte, and what the player showed.
#pragma once

#include "bank/bankfile.h"
#include "bank/bankwriter.h"
#include "bank/ui/desktopsize.h"
#include "bank/ui/passworddialog.h"
#include "bank/ui/userdetailsdialog.h"
#include "core/bank_test_support.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"
#include "shell/ui/bankwindows.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "shell/ui/windows.h"
#include "support/uitest.h"
#include "support/unpacking.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kxtest {

namespace fs = std::filesystem;

// A question page that names itself, so tests can tell pages apart.
inline std::string page(const std::string& id, const std::string& extra = {}) {
    return extra + "<bgColour>clWhite</bgColour><pageId>" + id + "</pageId>";
}

inline std::vector<std::string> pages(const std::string& prefix, int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        list.push_back(page(prefix + std::to_string(i)));
    return list;
}

// Ids of the pages of a list, in page-number order.
inline std::vector<std::string> pageIds(const std::string& list) {
    std::vector<std::string> ids;
    for (int n = 0; n < kx::countPages(list); ++n)
        ids.push_back(kx::getTagValue(kx::getTagValue(list, kx::pageEntryName(n)), "pageId"));
    return ids;
}

class BankFlowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        root = kx::toPath(temp.path());
        // The work folder lands in TMPDIR; deep enough that a name climbing out of it stays in view.
        fs::create_directories(root / "tmp" / "a" / "b");
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QByteArray::fromStdString((root / "tmp" / "a" / "b").string()));
        kx::setDesktopSizeOverride(QSize(1280, 1024));
    }

    void TearDown() override {
        windows = {};
        qputenv("TMPDIR", savedTmp);
        kx::setDesktopSizeOverride(std::nullopt);
    }

    // The player's windows with start-up done, in programFolder (default root/prog).
    TMainForm* startPlayer(fs::path programFolder = {}) {
        if (programFolder.empty()) programFolder = root / "prog";
        fs::create_directories(programFolder / "ExLang");
        std::string language;
        for (int n = 9; n < 120; ++n)
            language += (n < 10    ? "000"
                         : n < 100 ? "00"
                                   : "0") +
                        std::to_string(n) + " T" + std::to_string(n) + "\r\n";
        language += languageExtras;
        kx::writeKxFile(language, programFolder / "ExLang" / "English (UK).kxc");
        windows = kx::createWindows({});
        main = windows.mainForm.get();
        main->setProgramFolder(programFolder);
        main->setSplashMilliseconds(0);
        main->startCall();
        kx::passwordDialog(*main)->delayMilliseconds = 0;
        startupBoxes = boxTexts();
        clearShown();
        return main;
    }

    void clearShown() {
        kx::Dialogs::clearRecord();
        if (main && main->messageForm()) {
            main->messageForm()->setWindowTitle({});
            main->messageForm()->Message->clear();
            main->messageForm()->hide();
        }
        if (main) main->setTellMeKey({});
    }

    // Caption and text of the message window, "" when it was not shown.
    std::pair<std::string, std::string> messageWindow() const {
        if (!main->messageForm()->isVisible()) return {};
        return {main->messageForm()->windowTitle().toStdString(),
                main->messageForm()->Message->text().toStdString()};
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : kx::Dialogs::shown())
            texts.push_back(box.text.toStdString());
        return texts;
    }

    fs::path mediaSource(const std::string& name, size_t size, unsigned seed = 1) {
        const fs::path path = root / "media-src" / name;
        writeBytes(path, patternBytes(size, seed));
        return path;
    }

    fs::path writeGoodBank(const std::string& name, const std::string& settings,
                           std::vector<std::string> questions, std::vector<std::string> preTest = {},
                           std::vector<kx::BankMedia> media = {}) {
        const fs::path path = root / "banks" / name;
        std::string error;
        EXPECT_TRUE(writeGoodBankFile(path, settings, std::move(questions), std::move(preTest),
                                      std::move(media), error))
            << error;
        return path;
    }

    // A bank put together byte by byte: the block (padded past byte 500, as the
    // writer does) and then mediaBytes. lengthField replaces the true length.
    fs::path writeRawBank(const std::string& name, const std::string& header, const std::string& settings,
                          const std::string& questions, const std::string& preTest = {},
                          const std::string& mediaBytes = {}, const std::string& lengthField = {}) {
        std::string markup = listsMarkup(header, settings, questions, preTest);
        if (markup.size() < 200) markup.append(200 - markup.size(), ' ');
        const fs::path path = root / "banks" / name;
        writeBytes(path, bankBlock(markup, lengthField) + mediaBytes);
        return path;
    }

    // Every path below root, apart from the work folder and the settings file.
    std::vector<std::string> treeOutsideWorkFolder() const {
        // The work folder is not walked: its media may be being unpacked meanwhile.
        const fs::path& work = main->test().workFolder;
        std::vector<std::string> kept;
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
             ++it) {
            std::error_code error;
            if (!work.empty() && it->is_directory(error) && fs::equivalent(it->path(), work, error)) {
                it.disable_recursion_pending();
                continue;
            }
            kept.push_back(it->path().lexically_relative(root).string());
        }
        std::sort(kept.begin(), kept.end());
        return kept;
    }

    // Types text key by key, as the keyboard would.
    static void typeInto(QWidget* edit, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &release);
        }
    }

    QTemporaryDir temp;
    fs::path root;
    QByteArray savedTmp;
    PlayerSandbox sandbox;
    kx::PlayerWindows windows;
    TMainForm* main = nullptr;
    std::vector<std::string> startupBoxes; // boxes shown during start-up
    std::string languageExtras;            // more lines of the language file ("Texts Name text\r\n")
};

} // namespace kxtest
