// Answers of a finished test can no longer change: an answer item that is
// clicked or typed into says so.
#pragma once

class QWidget;

namespace kx {

class PageHost;

// Says "x83" and shows language text 83 in a message box over parent's
// window. The box is modal: the caller must not touch its layer afterwards
// (the page may have changed meanwhile).
void refuseAnswerChange(PageHost& host, QWidget* parent);

} // namespace kx
