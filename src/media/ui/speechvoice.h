// Speech for messages that have no recording, and for reading a page aloud.
// The engine (Flite, or speech-dispatcher where the desktop has it) is loaded
// on the first say(), never at start-up.
#pragma once

#include <QLocale>
#include <QString>
#include <memory>

class QTextToSpeech;

namespace kx {

class SpeechVoice {
public:
    SpeechVoice();
    ~SpeechVoice();
    SpeechVoice(const SpeechVoice&) = delete;
    SpeechVoice& operator=(const SpeechVoice&) = delete;

    // Whether a speech engine is installed (looks at the plug-ins only).
    static bool available();

    // Speaks text in the voice of language when the engine has one; stops
    // whatever it was saying. False when there is no engine.
    bool say(const QString& text, const QLocale& language);
    void stop();
    bool isSpeaking() const;
    // What the last say() asked for, spoken or not (an engine without an
    // audio device fails quietly).
    QString lastText() const { return lastText_; }

private:
    std::unique_ptr<QTextToSpeech> engine;
    QString lastText_;
};

// The locale of a language file's name ("Deutsch", "English (UK)", "Français"):
// the name is compared with each language's own and English name, a territory
// in brackets narrows it. C when nothing fits.
QLocale localeOfLanguageName(const QString& languageName);

} // namespace kx
