/*
 * Speaks text through one Qt engine made on first use, and turns a language's display name into
 * the locale that picks its voice. say() keeps the engine for later calls; until it exists, stop()
 * does nothing and isSpeaking() answers false. QLocale::c() stands for "no particular language"
 * both going in and coming out.
 */
#include "media/ui/speechvoice.h"

#include <QTextToSpeech>

namespace kx {

SpeechVoice::SpeechVoice() = default;
SpeechVoice::~SpeechVoice() = default;

bool SpeechVoice::available() {
    return !QTextToSpeech::availableEngines().isEmpty();
}

bool SpeechVoice::say(const QString& text, const QLocale& language) {
    lastText_ = text;
    if (!engine) {
        if (!available()) return false;
        engine = std::make_unique<QTextToSpeech>();
    }
    engine->stop();
    // For the C locale the engine keeps the voice an earlier call chose.
    if (language != QLocale::c()) {
        const QList<QLocale> voices = engine->availableLocales();
        QLocale chosen = QLocale::c();
        for (const QLocale& voice : voices) {
            if (voice == language) {
                chosen = voice;
                break;
            }
            // The first voice of the same language is only second best while the search goes on:
            // for de_AT, a list of de_DE then de_AT ends with de_AT.
            if (voice.language() == language.language() && chosen == QLocale::c()) chosen = voice;
        }
        if (chosen != QLocale::c() && chosen != engine->locale()) engine->setLocale(chosen);
    }
    // Blank text still silences the speech before it and counts as success.
    if (text.trimmed().isEmpty()) return true;
    engine->say(text);
    return true;
}

void SpeechVoice::stop() {
    if (engine) engine->stop();
}

bool SpeechVoice::isSpeaking() const {
    return engine && engine->state() == QTextToSpeech::Speaking;
}

QLocale localeOfLanguageName(const QString& languageName) {
    QString base = languageName.trimmed();
    QString region;
    // "English (UK)" splits into "English" and "UK", which becomes the territory code "GB" below.
    if (const qsizetype bracket = base.indexOf(QLatin1Char('(')); bracket > 0) {
        region = base.mid(bracket + 1).remove(QLatin1Char(')')).trimmed();
        base = base.left(bracket).trimmed();
    }
    if (region.compare(QLatin1String("UK"), Qt::CaseInsensitive) == 0) region = QStringLiteral("GB");

    QLocale fallback = QLocale::c();
    const auto all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& locale : all) {
        const bool sameLanguage =
            base.compare(locale.nativeLanguageName(), Qt::CaseInsensitive) == 0 ||
            base.compare(QLocale::languageToString(locale.language()), Qt::CaseInsensitive) == 0;
        if (!sameLanguage) continue;
        // The language's default locale answers when no region is given or none matches.
        if (fallback == QLocale::c()) fallback = QLocale(locale.language());
        if (region.isEmpty()) return fallback;
        const QString code = locale.name().section(QLatin1Char('_'), 1, 1);
        if (region.compare(code, Qt::CaseInsensitive) == 0 ||
            region.compare(QLocale::territoryToString(locale.territory()), Qt::CaseInsensitive) == 0 ||
            region.compare(locale.nativeTerritoryName(), Qt::CaseInsensitive) == 0)
            return locale;
    }
    return fallback;
}

} // namespace kx
