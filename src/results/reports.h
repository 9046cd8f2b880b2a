// Both results reports of a finished test, built from its scoring in one go.
#pragma once

#include "results/reportlayout.h"
#include "results/scoring.h"

#include <string_view>

namespace kx {

struct Reports {
    ReportLines detailed;
    ReportLines summary;
};

// settings: the test settings after finishing (the head reads the candidate's
// details and the end stamp from them).
Reports buildReports(const FinishResult& result, std::string_view settings, const ReportTexts& texts);

ReportItem reportItemOf(const ScoredItem& item);

} // namespace kx
