/*
 * Keeps at most one QTranslator installed and takes the previous one out before looking for
 * another, so a failed load does not leave the old language behind.
 */
#include "shell/ui/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace kx {

bool useQtTranslations(const QString& locale) {
    // installTranslator takes no ownership, so the object has to be kept alive here after the
    // call.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (locale.isEmpty()) return false;
    auto translator = std::make_unique<QTranslator>();
    // "qt_<locale>" gathers the catalogues of every Qt module that has one.
    if (!translator->load(QStringLiteral("qt_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace kx
