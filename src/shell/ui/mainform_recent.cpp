// File > Open, the two recent-files lists and the Reopen submenu built from them.
#include "shell/ui/mainform.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

using namespace kx;

namespace {

// path goes to slot 0; an equal entry (exact comparison) is emptied first,
// and the shift down stops at the first free slot it fills.
void putFirst(RecentList& list, const QString& path) {
    // Emptying an equal entry before the shift leaves a gap that absorbs the move, so entries
    // behind it stay put. With A, B, C in the first slots and path C, C is emptied, A and B move
    // down one and the list starts C, A, B. Without a gap the shift runs to the end and the last
    // entry drops out.
    for (QString& entry : list)
        if (entry == path) entry.clear();
    QString carried = list[0];
    for (int n = 1; n < kRecentCount; ++n) {
        const QString old = list[n];
        list[n] = carried;
        if (old.isEmpty()) break;
        carried = old;
    }
    list[0] = path;
}

// The smaller of 4 and the length keeps chopped within the name: "exam.kxb" gives "exam", while a
// name of three characters gives an empty caption.
QString recentCaption(const QString& path) {
    // The file name without its extension of three letters and the point.
    return QFileInfo(path).fileName().chopped(std::min<qsizetype>(4, QFileInfo(path).fileName().size()));
}

} // namespace

void TMainForm::FileOpenItemClick() {
    const QString chosen =
        Dialogs::openFileName(this, OpenDialog_->title, OpenDialog_->initialFolder, OpenDialog_->qtFilter());
    if (chosen.isEmpty()) return;
    const std::filesystem::path path = toPath(chosen);
    // Lower case lets "EXAM.KXB" open too. A file with another extension is passed over without a
    // message.
    const QString extension = QFileInfo(chosen).suffix().toLower();
    if (extension == QLatin1String("kxb")) {
        loadBank(path);
    } else if (extension == QLatin1String("kxr")) {
        openResultsFile(path);
    }
}

// The extension picks the list. Other files return before the menu or the settings are touched.
void TMainForm::addRecentFile(const std::filesystem::path& path) {
    const QString name = fromPath(path);
    const QString extension = QFileInfo(name).suffix().toLower();
    if (extension == QLatin1String("kxb")) {
        putFirst(recentBanks_, name);
    } else if (extension == QLatin1String("kxr")) {
        putFirst(recentResults_, name);
    } else {
        return;
    }
    rebuildReopenMenu();
    saveRecentFiles();
}

// Items hold a slot number and look the path up when clicked, so the menu must be rebuilt whenever
// the lists change. A stale item would open whatever file has since moved into its slot.
void TMainForm::rebuildReopenMenu() {
    ReopenMenu_->clear();
    auto addItems = [this](const RecentList& list, bool banks) {
        for (int slot = 0; slot < kRecentCount; ++slot) {
            // Gaps are skipped but the numbering is kept: with slot 1 empty, the second item still
            // carries slot 2.
            if (list[slot].isEmpty()) continue;
            QAction* item = ReopenMenu_->addAction(recentCaption(list[slot]));
            item->setObjectName(QStringLiteral("%1%2").arg(banks ? "reopenBank" : "reopenResults").arg(slot));
            item->setData(slot);
            item->setToolTip(list[slot]);
            connect(item, &QAction::triggered, this, [this, slot, banks] {
                if (banks) {
                    reopenBankClick(slot);
                } else {
                    reopenResultsClick(slot);
                }
            });
        }
    };
    addItems(recentBanks_, true);
    ReopenMenu_->addSeparator();
    addItems(recentResults_, false);
}

void TMainForm::saveRecentFiles() {
    Settings::writeRecentFiles(recentBanks_, recentResults_);
}

void TMainForm::reopenBankClick(int slot) {
    if (slot < 0 || slot >= kRecentCount || recentBanks_[slot].isEmpty()) return;
    // A copy: loading the bank reorders the list.
    const QString path = recentBanks_[slot];
    loadBank(toPath(path));
}

void TMainForm::reopenResultsClick(int slot) {
    if (slot < 0 || slot >= kRecentCount || recentResults_[slot].isEmpty()) return;
    const QString path = recentResults_[slot];
    openResultsFile(toPath(path));
}
