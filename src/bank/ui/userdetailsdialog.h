// The candidate's details dialog: three required answers, each under a label
// the bank chooses, stored in the test settings before the test is prepared.
#pragma once

#include "bank/ui/bankopening.h"

#include <QDialog>
#include <array>
#include <string>

class QLabel;
class QLineEdit;
class TzColorBtn;

class TUserDetails : public QDialog {
    Q_OBJECT
public:
    TUserDetails(QWidget* parent, kx::BankOpening& bankOpening);

    static constexpr int kMaxDetailLength = 120;

    QLabel* userEntryLabel1 = nullptr;
    QLabel* userEntryLabel2 = nullptr;
    QLabel* userEntryLabel3 = nullptr;
    QLineEdit* UserDetails1 = nullptr;
    QLineEdit* UserDetails2 = nullptr;
    QLineEdit* UserDetails3 = nullptr;
    TzColorBtn* EnterDetailsButton = nullptr;
    TzColorBtn* CancelButton = nullptr;

    // Labels from the test settings (Windows-1252).
    void setLabels(const std::array<std::string, 3>& labels);

    void EnterDetailsButtonClick();
    void CancelButtonClick();

    // Closes the dialog without touching the bank's lists: another bank is being opened.
    void dismiss();

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    kx::BankOpening& bankOpening;
};
