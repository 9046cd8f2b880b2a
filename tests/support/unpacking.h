// The open bank's media are unpacked in the background: tests that look at
// the work folder wait for them first.
#pragma once

#include "bank/backgroundextraction.h"
#include "bank/ui/bankopeningflow.h"
#include "support/slicegate.h"

#include <chrono>

namespace kxtest {

// True once every entry is settled (at once when nothing is being unpacked).
inline bool mediaUnpacked(const kx::BankOpeningFlow& flow) {
    const kx::BackgroundExtraction* extraction = flow.extraction();
    return !extraction || extraction->waitUntilDone(std::chrono::seconds(30));
}

} // namespace kxtest
