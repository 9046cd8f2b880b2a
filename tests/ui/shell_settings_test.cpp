// Remembered settings: defaults, the integer rule, the recent lists and the
// once-only check of the bank file type at start-up.
#include "shell/ui/mainform.h"
#include "shell/ui/settings.h"
#include "shell/ui/windows.h"
#include "support/uitest.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include <QAction>
#include <QSettings>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using kx::Dialogs;
using kx::Settings;

// Checks how remembered settings are read and written, first through the Settings functions alone
// and then through a main window that runs its start-up. The tests share a sandbox whose settings
// file stored() opens directly, so they can plant raw values under the names the program reads and
// inspect what it wrote back. Values meant for start-up must be planted before start() is called,
// as the window takes them in on its way up.
class SettingsTest : public testing::Test {
protected:
    // Opens the same file anew on each call. A temporary used in a single statement is destroyed
    // at its end, and QSettings then flushes what was set.
    QSettings stored() const { return QSettings(sandbox.settingsFile(), QSettings::IniFormat); }
    kxtest::PlayerSandbox sandbox;
};

TEST_F(SettingsTest, DefaultsWhenNothingIsStored) {
    const kx::ShellOptions options = Settings::readOptions();
    EXPECT_FALSE(options.subtitles);
    EXPECT_FALSE(options.audioMessages);
    // The one flag that defaults to true: with nothing stored, the file-type check still has to be
    // made.
    EXPECT_TRUE(options.registryWarningNeeded);
    EXPECT_EQ(Settings::readLanguageChoice(), std::nullopt);
    kx::RecentList banks, results;
    Settings::readRecentFiles(banks, results);
    for (int n = 0; n < kx::kRecentCount; ++n)
        EXPECT_TRUE(banks[n].isEmpty() && results[n].isEmpty());
}

TEST_F(SettingsTest, IntegersRoundTripAndAnythingElseIsIgnored) {
    struct Case {
        QVariant stored;
        bool expected; // for "Subtitles", default false
    } cases[] = {{1, true},
                 {0, false},
                 {QString("1"), true},
                 {QString(" 7"), true},
                 {QString("yes"), false},
                 {QString("true"), false},
                 {QString(""), false},
                 {QStringList{"1", "2"}, false}};
    // A leading blank is accepted and nonzero counts as true: " 7" reads as 7, hence true. Words,
    // empty text and lists fall back to the default.
    for (const Case& c : cases) {
        stored().setValue("Subtitles", c.stored);
        EXPECT_EQ(Settings::readOptions().subtitles, c.expected) << c.stored.toString().toStdString();
    }
    // For Subtitles a refused value and a real 0 both give false. This flag defaults to true, so
    // "no" wrongly read as 0 would show here.
    stored().setValue("registryWarningNeeded", QString("no"));
    EXPECT_TRUE(Settings::readOptions().registryWarningNeeded) << "a string keeps the default";

    Settings::writeFlag("AudioMessages", true);
    Settings::writeFlag("registryWarningNeeded", false);
    EXPECT_TRUE(Settings::readOptions().audioMessages);
    EXPECT_FALSE(Settings::readOptions().registryWarningNeeded);
    // Flags must be written as integers: a stored "true" would be refused by the rule tested
    // above.
    EXPECT_EQ(stored().value("AudioMessages").toString(), "1");

    Settings::writeLanguageChoice("Deutsch");
    EXPECT_EQ(Settings::readLanguageChoice(), "Deutsch");
}

TEST_F(SettingsTest, RecentListsRoundTripUnderTheirValueNames) {
    kx::RecentList banks, results;
    banks[0] = "/b/first.kxb";
    banks[29] = "/b/last.kxb";
    results[3] = "/r/three.kxr";
    Settings::writeRecentFiles(banks, results);
    EXPECT_EQ(stored().value("RecentFiles/lastQBank29").toString(), "/b/last.kxb");
    EXPECT_EQ(stored().value("RecentFiles/lastQResult3").toString(), "/r/three.kxr");
    // If empty slots were skipped, an entry cleared from the list would come back from its old
    // stored value.
    EXPECT_TRUE(stored().contains("RecentFiles/lastQResult0")) << "empty slots are written too";
    kx::RecentList readBanks, readResults;
    Settings::readRecentFiles(readBanks, readResults);
    EXPECT_EQ(readBanks, banks);
    EXPECT_EQ(readResults, results);
}

class StartUpSettings : public SettingsTest {
protected:
    // The language file comes first because the warning takes its text from entry 0104. The
    // returned pointer is valid only until windows is assigned again.
    TMainForm* start() {
        sandbox.writeLanguage("English (UK)", "0104 Banks are not registered\r\n");
        windows = kx::createWindows({});
        TMainForm* main = windows.mainForm.get();
        main->setProgramFolder(sandbox.folder());
        main->setSplashMilliseconds(0);
        main->startCall();
        return main;
    }
    kx::PlayerWindows windows;
};

TEST_F(StartUpSettings, OptionsAndRecentFilesAreReadAndGoneFilesDropped) {
    const auto existing = sandbox.folder() / "kept.kxb";
    std::ofstream(existing) << "x";
    QSettings s = stored();
    s.setValue("Subtitles", 1);
    s.setValue("AudioMessages", QString("on"));
    s.setValue("registryWarningNeeded", 0);
    s.setValue("RecentFiles/lastQBank0", kx::fromPath(existing));
    s.setValue("RecentFiles/lastQBank1", kx::fromPath(sandbox.folder() / "gone.kxb"));
    // s stays alive during the start, so its values are pushed to the file explicitly before the
    // window reads them.
    s.sync();

    TMainForm* main = start();
    EXPECT_TRUE(main->Subtitles()->isChecked());
    EXPECT_FALSE(main->AudioMessages()->isChecked());
    EXPECT_EQ(main->recentBanks()[0], kx::fromPath(existing));
    EXPECT_TRUE(main->recentBanks()[1].isEmpty());
    EXPECT_TRUE(Dialogs::shown().isEmpty()) << "the file-type check was done before";
    // Without ExSounds beside the program only speech can say anything.
    EXPECT_EQ(main->AudioMessages()->isEnabled(), kx::SpeechVoice::available());
    EXPECT_EQ(main->TellMeAudio1()->isEnabled(), kx::SpeechVoice::available());
}

TEST_F(StartUpSettings, FileTypeWarningComesOnceEvenWhenStoredAsAString) {
    // Text is not an integer, so "false" is ignored and the default, true, brings the warning. The
    // start then stores 0, which silences the next one.
    stored().setValue("registryWarningNeeded", QString("false"));
    start();
    ASSERT_EQ(Dialogs::shown().size(), 1);
    EXPECT_EQ(Dialogs::shown()[0].kind, Dialogs::Kind::WarningOk);
    EXPECT_EQ(Dialogs::shown()[0].text, "Banks are not registered");
    EXPECT_EQ(stored().value("registryWarningNeeded").toString(), "0");

    Dialogs::clearRecord();
    // Destroys the first set of windows before start() builds another; its assignment alone would
    // have both alive for a moment.
    windows = {};
    start();
    EXPECT_TRUE(Dialogs::shown().isEmpty());
}

} // namespace
