// Qt's own texts (the Yes/No of question boxes, the print and page set-up
// dialogs) in the language the candidate chose.
#pragma once

#include <QString>

namespace kx {

// Replaces Qt's translations with those for locale ("de", "en_GB"); an empty
// or unknown locale leaves Qt's built-in English. True when a catalogue was loaded.
bool useQtTranslations(const QString& locale);

} // namespace kx
