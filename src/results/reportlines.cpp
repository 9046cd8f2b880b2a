/*
 * Builds a report by copying the current format into each new line, so a later format change
 * leaves the lines already added as they were.
 */
#include "results/reportlines.h"

namespace kx {

void ReportWriter::add(std::string text) {
    ReportLine line = current;
    line.text = std::move(text);
    report.push_back(std::move(line));
}

void ReportWriter::insert(size_t index, std::string text) {
    ReportLine line = current;
    line.text = std::move(text);
    if (index > report.size()) index = report.size();
    report.insert(report.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

std::string reportRuleLine() {
    return std::string(73, '_');
}

} // namespace kx
