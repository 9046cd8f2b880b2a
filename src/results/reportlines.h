// The results reports as styled lines: what the window shows, what the RTF
// writer writes and what tests compare. Texts are Windows-1252 bytes; a line
// is one centred paragraph in the report font.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

struct ReportLine {
    std::string text;
    int pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool centred = true;
    bool operator==(const ReportLine&) const = default;
};

using ReportLines = std::vector<ReportLine>;

inline constexpr std::string_view kReportFont = "Arial";

// Writes a report line by line with a current character format, the way a
// rich-text control takes added lines: each line keeps the format in force
// when it was added.
class ReportWriter {
public:
    ReportWriter() = default;
    void size(int points) { current.pointSize = points; }
    void bold(bool on) { current.bold = on; }
    void italic(bool on) { current.italic = on; }
    void add(std::string text = {});
    // Puts a line in at index (0-based, clamped to the end) with the current format.
    void insert(size_t index, std::string text);
    size_t count() const { return report.size(); }
    const ReportLines& lines() const { return report; }
    ReportLines take() { return std::move(report); }

private:
    ReportLine current;
    ReportLines report;
};

// The row of 73 underscores that separates the sections of a report.
std::string reportRuleLine();

} // namespace kx
