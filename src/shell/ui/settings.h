// The player's remembered settings: the options, the language choice and the
// two recent-files lists, under the same key and value names everywhere. On
// Linux an INI file in the user's configuration folder.
#pragma once

#include <QSettings>
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace kx {

inline constexpr int kRecentCount = 30;
using RecentList = std::array<QString, kRecentCount>;

struct ShellOptions {
    bool subtitles = false;
    bool audioMessages = false;
    bool registryWarningNeeded = true;
};

class Settings {
public:
    // Tests point every read and write at this file (empty: the user's own).
    static void setFileOverride(const QString& path);
    static std::unique_ptr<QSettings> open();

    // Integer values only: anything stored that is not a whole number keeps the default.
    static ShellOptions readOptions();
    static void writeFlag(const QString& name, bool value);
    static std::optional<int> readInt(const QString& name);
    static void writeInt(const QString& name, int value);

    static std::optional<QString> readLanguageChoice();
    static void writeLanguageChoice(const QString& name);

    static void readRecentFiles(RecentList& banks, RecentList& results);
    static void writeRecentFiles(const RecentList& banks, const RecentList& results);
};

} // namespace kx
