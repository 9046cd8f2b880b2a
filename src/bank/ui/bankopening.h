// What the password and details windows need of the bank being opened: its
// test settings, the language's texts, spoken messages, and the next step of
// the opening once they are done. The main window carries the opening.
#pragma once

#include "kxutils/languagetext.h"
#include "results/teststate.h"

#include <QString>
#include <string>

namespace kx {

namespace seal {
struct OpenedBank;
}

class BankOpening {
public:
    virtual ~BankOpening() = default;
    virtual TestState& test() = 0;
    virtual QString languageText(LanguageText text) const = 0;
    // A named text of the language file; empty when missing.
    virtual QString namedText(const std::string& name) const = 0;
    virtual void sayMessage(const std::string& key) = 0;
    // The bank's own password was given: on to the candidate's details.
    virtual void askUserDetails() = 0;
    // The details are in the test settings: the test is prepared.
    virtual void prepareTest() = 0;
    // A try at a sealed bank's password that unsealed it, or found it damaged or altered.
    virtual void sealedBankTried(seal::OpenedBank opened) = 0;
};

} // namespace kx
