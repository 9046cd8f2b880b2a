// The bank password dialog: shown modally by the main window when a bank
// carries a password; a right password leads on to the user details. For a
// sealed bank it asks first, and the password unseals the bank.
#pragma once

#include "bank/ui/bankopening.h"

#include <QDialog>
#include <filesystem>
#include <string>

class QLabel;
class QLineEdit;
class TzColorBtn;

class TPassword : public QDialog {
    Q_OBJECT
public:
    TPassword(QWidget* parent, kx::BankOpening& bankOpening);

    QLineEdit* BankPassword = nullptr;
    TzColorBtn* PasswordEnterButton = nullptr;
    TzColorBtn* PasswordCancelButton = nullptr;

    // Every try costs this long, so passwords cannot be guessed at speed.
    int delayMilliseconds = 1200;

    void PasswordEnterButtonClick();
    void PasswordCancelButtonClick();

    // Whether typed opens a bank whose password is expected (both Windows-1252).
    static bool passwordMatches(const std::string& typed, const std::string& expected);

    // Closes the dialog without touching the bank's lists: another bank is being opened.
    void dismiss();

    // Asks for the password of a sealed bank, which opens it: the try unseals
    // the bank (on a worker thread, the window painting meanwhile) and hands
    // the result to the main window; a wrong password is said here and may be
    // typed again.
    void askForSealedBank(const std::filesystem::path& path);
    bool askingForSealedBank() const { return !sealedPath.empty(); }
    QLabel* SealedText = nullptr;

protected:
    // Escape and the title bar's close button cancel like the Cancel button.
    void reject() override;

private:
    void trySealedPassword();
    void endSealedAsking();

    kx::BankOpening& bankOpening;
    bool checking = false;
    std::filesystem::path sealedPath; // the sealed bank asked for; empty: the bank's own password
    unsigned sealedAsking = 0;        // counts askings, so that a try outlived by its asking is void
};
