/*
 * Asks two sources in turn, Qt's MIME database and the xdg-mime tool, and says yes only when both
 * name the expected values.
 */
#include "shell/ui/filetype.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace kx {

bool bankFileTypeRegistered() {
    // MatchExtension goes by the name alone, so no file bank.kxb has to exist.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("bank.kxb"), QMimeDatabase::MatchExtension);
    if (type.name() != QLatin1String(kBankMimeType)) return false;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return false;
    QProcess query;
    query.start(xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(kBankMimeType)});
    // Also false when the tool could not be started.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed() == QLatin1String(kDesktopEntry);
}

} // namespace kx
