#include "support/uitest.h"

#include "kxutils/kxfile.h"
#include "shell/ui/settings.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);
QT_END_NAMESPACE

namespace kxtest {

namespace {

// Shared by all widgets. It is updated before the event is built, because Qt's press event counts
// the new button among those held and its release event no longer does.
Qt::MouseButtons heldButtons;
ulong timestamp = 1000;

void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button) {
    // QPoint(0, 0) is null as well as the default, so both mean the widget's centre; to hit the
    // corner region pass a point such as (1, 1).
    if (pos.isNull()) pos = widget->rect().center();
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, heldButtons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    // Well apart, so two clicks never read as a double click.
    timestamp += 1000;
    event.setTimestamp(timestamp);
    QApplication::sendEvent(widget, &event);
}

} // namespace

void mousePress(QWidget* widget, QPoint pos) {
    heldButtons |= Qt::LeftButton;
    sendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton);
}

void mouseRelease(QWidget* widget, QPoint pos) {
    heldButtons &= ~Qt::MouseButtons(Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}

void mouseClick(QWidget* widget, QPoint pos) {
    mousePress(widget, pos);
    mouseRelease(widget, pos);
}

void mouseMove(QWidget* widget, QPoint pos) {
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(widget, &enter);
    sendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton);
}

void keyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
    timestamp += 10;
    // Shortcuts get the key first, as they do with real typing.
    if (qt_sendShortcutOverrideEvent(widget, timestamp, key, modifiers)) return;
    // A key taken by a shortcut gets neither press nor release.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// Handling one event may post another, so the queue is run three times, each round limited to 50
// ms when events keep coming.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

QString saveScreenshotIn(const QString& folder, QWidget* widget, const QString& name) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    return path;
}

PlayerSandbox::PlayerSandbox() {
    kx::Settings::setFileOverride(dir.filePath(QStringLiteral("settings.ini")));
    kx::Dialogs::setTestMode(true);
    kx::Dialogs::clearRecord();
    QDir(dir.path()).mkpath(QStringLiteral("ExLang"));
}

// The settings override is lifted here, before the member `dir` removes the folder that holds the
// file.
PlayerSandbox::~PlayerSandbox() {
    kx::Dialogs::clearRecord();
    kx::Settings::setFileOverride({});
}

std::filesystem::path PlayerSandbox::folder() const {
    return kx::toPath(dir.path());
}

QString PlayerSandbox::settingsFile() const {
    return dir.filePath(QStringLiteral("settings.ini"));
}

// The text is passed on byte for byte; `packLanguageSource` is the one that converts from UTF-8.
void PlayerSandbox::writeLanguage(const std::string& name, const std::string& text) const {
    kx::writeKxFile(text, folder() / "ExLang" / (name + ".kxc"));
}

void PlayerSandbox::installLanguageSource(const QString& languageFolder, const std::string& name) const {
    packLanguageSource(folder(), languageFolder, name);
}

bool packLanguageSource(const std::filesystem::path& programFolder, const QString& languageFolder,
                        const std::string& name) {
    QFile source(QDir(languageFolder).filePath(QString::fromStdString(name) + QStringLiteral(".txt")));
    if (!source.open(QIODevice::ReadOnly)) return false;
    return kx::writeKxFile(kx::toCp1252(QString::fromUtf8(source.readAll())),
                           programFolder / "ExLang" / (name + ".kxc"));
}

// Content is dropped when writing fails, so a caller need test only `content` to know that both
// reading and writing worked.
kx::BankSource packBankSource(const std::filesystem::path& sourceFolder, const std::filesystem::path& bank) {
    kx::BankSource source = kx::readBankSource(sourceFolder);
    if (source.content && !kx::writeBank(*source.content, bank).ok) {
        source.content.reset();
        source.error = "the bank could not be written to " + bank.string();
    }
    return source;
}

} // namespace kxtest
