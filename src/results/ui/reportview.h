// The report controls: read-only rich-text views filled in one pass from
// styled paragraphs, read back into paragraphs for saving, and printed.
#pragma once

#include "results/richtext.h"

class QPrinter;
class QTextDocument;
class QTextEdit;
class QWidget;

namespace kx {

// A read-only view with a vertical scroll bar filling parent, hidden.
QTextEdit* createReportControl(QWidget* parent, const char* name);

// Replaces the control's content with text: the document is built whole and
// then handed to the view, so the view lays it out once.
void fillReport(QTextEdit* view, const RichText& text);

// The content back as paragraphs (what the results file stores as RTF).
RichText richTextOfDocument(const QTextDocument& document);

// Prints a report with the job title "Results".
void printReport(const QTextEdit* view, QPrinter* printer);
// Prints the image of a window scaled to the page.
void printWindowImage(QWidget* window, QPrinter* printer);

} // namespace kx
