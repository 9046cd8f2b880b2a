/*
 * Reads and writes the values of an INI file through a QSettings that open() creates afresh for
 * each operation and whose destructor saves what was changed. The state shared between calls is
 * the override path, which redirects each later open() and so has to be set before the first read
 * that should use it.
 */
#include "shell/ui/settings.h"

namespace kx {

namespace {

// A static inside a function is built on first use, so the path exists however early it is asked
// for.
QString& overridePath() {
    static QString path;
    return path;
}

const QString kRecentGroup = QStringLiteral("RecentFiles");

} // namespace

void Settings::setFileOverride(const QString& path) {
    overridePath() = path;
}

std::unique_ptr<QSettings> Settings::open() {
    if (!overridePath().isEmpty()) return std::make_unique<QSettings>(overridePath(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("DravelKexelEx"), QStringLiteral("KXX"));
}

std::optional<int> Settings::readInt(const QString& name) {
    const QVariant value = open()->value(name);
    if (!value.isValid()) return std::nullopt;
    // A number read back from the INI file arrives as a string, while one set earlier in this
    // process may still be an integer, so both are taken. The text "25" gives 25; "2x" gives
    // nothing.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) return value.toInt();
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return number;
}

ShellOptions Settings::readOptions() {
    ShellOptions options;
    // Any number but 0 switches an option on, and a missing value keeps the struct's default:
    // registryWarningNeeded stays true until a 0 is stored.
    if (auto v = readInt(QStringLiteral("Subtitles"))) options.subtitles = *v != 0;
    if (auto v = readInt(QStringLiteral("AudioMessages"))) options.audioMessages = *v != 0;
    if (auto v = readInt(QStringLiteral("registryWarningNeeded"))) options.registryWarningNeeded = *v != 0;
    return options;
}

void Settings::writeInt(const QString& name, int value) {
    open()->setValue(name, value);
}

void Settings::writeFlag(const QString& name, bool value) {
    open()->setValue(name, value ? 1 : 0);
}

std::optional<QString> Settings::readLanguageChoice() {
    const QVariant value = open()->value(QStringLiteral("langchoice"));
    // An unquoted comma in an INI value makes QSettings return a list, which counts here as no
    // choice.
    if (!value.isValid() || value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

void Settings::writeLanguageChoice(const QString& name) {
    open()->setValue(QStringLiteral("langchoice"), name);
}

void Settings::readRecentFiles(RecentList& banks, RecentList& results) {
    auto settings = open();
    settings->beginGroup(kRecentGroup);
    // The keys run from lastQBank0 to lastQBank29; a missing one gives an empty string, so old
    // contents of the arrays are overwritten.
    for (int n = 0; n < kRecentCount; ++n) {
        banks[n] = settings->value(QStringLiteral("lastQBank%1").arg(n)).toString();
        results[n] = settings->value(QStringLiteral("lastQResult%1").arg(n)).toString();
    }
}

void Settings::writeRecentFiles(const RecentList& banks, const RecentList& results) {
    auto settings = open();
    settings->beginGroup(kRecentGroup);
    // Empty slots are written too, so an entry dropped from a list does not linger in the file.
    for (int n = 0; n < kRecentCount; ++n) {
        settings->setValue(QStringLiteral("lastQBank%1").arg(n), banks[n]);
        settings->setValue(QStringLiteral("lastQResult%1").arg(n), results[n]);
    }
}

} // namespace kx
