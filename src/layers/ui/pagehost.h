// What the question page needs from the main window. TMainForm implements it;
// tests use a small host of their own.
#pragma once

#include "kxutils/languagetext.h"
#include "results/runstate.h"

#include <QString>
#include <span>
#include <string>

class QWidget;

namespace kx {

class PageHost {
public:
    virtual ~PageHost() = default;

    // Where the open test stands.
    virtual RunState runState() const = 0;
    // State of the Subtitles option.
    virtual bool subtitlesOn() const = 0;

    // Work folder (extracted media) and the bank's media pairs.
    virtual std::string workFolder() const = 0;
    virtual std::span<const std::string> mediaNames() const = 0;
    virtual std::span<const std::string> mediaFiles() const = 0;

    // Called before a page is built from page: its media are made ready (still
    // being unpacked, they are waited for while the window shows progress).
    // False when the page must not be built after all: while it waited, the
    // test moved on (another page, the finish, another bank). nextPage's
    // media, if any, may be readied next.
    virtual bool awaitPageMedia(const std::string& /*page*/, const std::string& /*nextPage*/) { return true; }

    // Plays a sound file through the one sound player; "0" stops.
    virtual void playSoundFile(const std::string& path) = 0;
    // Spoken message by key ("x83"), said when the matching text is shown.
    virtual void sayMessage(const std::string& key) = 0;
    // A numbered language text, and a named text of the player's own, as
    // widgets show them; empty when the language has none.
    virtual QString languageText(LanguageText /*text*/) const { return {}; }
    virtual QString namedText(const std::string& /*name*/) const { return {}; }

    // A "starttest" picture was clicked: set startPending and repaint. The
    // test must start from the next paint, queued: never rebuild the page
    // from inside a paint event.
    virtual void requestStartTest() = 0;
    // Called by the page canvas after it painted the background, where the
    // main window checks startPending.
    virtual void pagePainted() {}

    // The window's Start Test button (highlighted on the last pre-test page).
    virtual QWidget* startTestButton() = 0;

    // Marks the page as the Mark button does (pages of a finished test).
    virtual void markPage() = 0;

    // Results reports: slider position 0 of a finished test shows one.
    virtual void showResultsReport() {}
    virtual void hideResultsReports() {}

    virtual bool flashAvailable() const { return false; }

    // True while a message box of the player waits for an answer; layers of
    // a page cleared meanwhile are kept until it has closed.
    virtual bool messageBoxOpen() const { return false; }
    // Media: the Auto Play option, a language text (Windows-1252) for the
    // notes a failed movie leaves, and the page record after such a note.
    virtual bool autoPlayOn() const { return true; }
    virtual std::string rawLanguageText(LanguageText text) const { return {}; }
    virtual void currentPageChanged(const std::string& page) {}
    // The candidate changed an answer on the page (a button, a true/false
    // choice, a drop), or typed into a field; the window journals the test.
    virtual void answerChanged() {}
    virtual void answerTyped() {}
};

} // namespace kx
