// Shared helpers for the widget tests: real input events, a private player
// folder with language files, and settings kept in a temporary file.
#pragma once

#include "bank/banksource.h"

#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

class QWidget;

namespace kxtest {

// Mouse and key events delivered the way the platform delivers them, so
// shortcuts, press/release signals and event filters all see them.
void mousePress(QWidget* widget, QPoint pos = {});
void mouseRelease(QWidget* widget, QPoint pos = {});
void mouseClick(QWidget* widget, QPoint pos = {});
void mouseMove(QWidget* widget, QPoint pos = {});
void keyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Processes pending events (queued calls included).
void settle();

// Saves a grab of the widget to <build>/screenshots/<name>.png and returns the path.
QString saveScreenshotIn(const QString& folder, QWidget* widget, const QString& name);
#ifdef KX_BIN_DIR
inline QString saveScreenshot(QWidget* widget, const QString& name) {
    return saveScreenshotIn(QStringLiteral(KX_BIN_DIR "/../screenshots"), widget, name);
}
#endif

// Packs the language source <languageFolder>/<name>.txt (UTF-8) into
// <programFolder>/ExLang/<name>.kxc; false when the source cannot be read.
bool packLanguageSource(const std::filesystem::path& programFolder, const QString& languageFolder,
                        const std::string& name);
// Builds a bank from a readable source folder and returns what was read; on
// failure the content is empty and the error says why.
kx::BankSource packBankSource(const std::filesystem::path& sourceFolder, const std::filesystem::path& bank);
#ifdef KX_FIXTURES_DIR
inline bool packShippedLanguage(const std::filesystem::path& programFolder, const std::string& name) {
    return packLanguageSource(programFolder, QStringLiteral(KX_FIXTURES_DIR "/../../lang"), name);
}
inline kx::BankSource packDemoBank(const std::filesystem::path& bank) {
    return packBankSource(std::filesystem::path(KX_FIXTURES_DIR) / ".." / ".." / "demo", bank);
}
#endif

// A temporary program folder ("ExLang" etc. inside) and settings file; the
// dialogs answer from the test's queue while it lives.
class PlayerSandbox {
public:
    PlayerSandbox();
    ~PlayerSandbox();

    std::filesystem::path folder() const;
    QString settingsFile() const;
    // Writes ExLang/<name>.kxc scrambled, from Windows-1252 text.
    void writeLanguage(const std::string& name, const std::string& text) const;
    // Packs the language source <languageFolder>/<name>.txt (UTF-8) into ExLang.
    void installLanguageSource(const QString& languageFolder, const std::string& name) const;
#ifdef KX_FIXTURES_DIR
    // The shipped language of that name, from the sources in lang/.
    void installShippedLanguage(const std::string& name) const {
        installLanguageSource(QStringLiteral(KX_FIXTURES_DIR "/../../lang"), name);
    }
#endif

private:
    QTemporaryDir dir;
};

} // namespace kxtest
