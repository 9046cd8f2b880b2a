// The bank password dialog: shown modally by the main window when a bank
// carries a password; a right password leads on to the user details.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class TMainForm;
class TzColorBtn;

class TPassword : public QDialog {
    Q_OBJECT
public:
    explicit TPassword(TMainForm* mainForm);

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

protected:
    // Escape and the title bar's close button cancel like the Cancel button.
    void reject() override;

private:
    TMainForm* mainForm;
    bool checking = false;
};
