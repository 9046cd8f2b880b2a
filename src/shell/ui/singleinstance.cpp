/*
 * Lets one process per user and folder be the primary, and lets another hand it a text over a
 * local socket. tryBecomePrimary takes a lock file and then listens; a process that is refused can
 * call sendToPrimary, which writes one message ended by a newline and waits for the reply.
 * acceptConnection collects the message, replies and has handOffReceived emitted from the event
 * loop. Both processes must use the same folder, because the lock and socket paths are built from
 * it.
 */
#include "shell/ui/singleinstance.h"

#include "kxutils/privatefolder.h"
#include "shell/shellrequest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <unistd.h>

namespace kx {

namespace {

const QByteArray kHandledReply = "handled\n";

QString instanceName() {
    // The effective user id keeps the names of different users apart in a shared folder.
    return QStringLiteral("kxExamv1Running-%1").arg(::geteuid());
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), folder(folder.isEmpty() ? defaultFolder() : folder) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QFileInfo info(runtime);
        // A link, or a directory of another user, is passed over for the private folder below.
        if (info.isDir() && !info.isSymLink() && info.ownerId() == ::geteuid()) return runtime;
    }
    const auto privateFolder = ensurePrivateFolder(temporaryFolder(), "kxx-" + std::to_string(::geteuid()));
    return QFile::decodeName(QByteArray::fromStdString(privateFolder.string()));
}

QString SingleInstance::socketPath() const {
    return QDir(folder).filePath(instanceName());
}

bool SingleInstance::tryBecomePrimary() {
    if (server) return true;
    lock = std::make_unique<QLockFile>(QDir(folder).filePath(instanceName() + QStringLiteral(".lock")));
    // With 0 a lock never goes stale by age, so a primary that runs for hours keeps it; QLockFile
    // still recognises the lock of a process that has died.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        lock.reset();
        return false;
    }
    // Holding the lock, any socket file left is from a crashed run.
    QLocalServer::removeServer(socketPath());
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        delete server;
        server = nullptr;
        // A primary that cannot listen could not be reached, so the lock is given up for another
        // attempt.
        lock.reset();
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The message may arrive in pieces; the lambdas share this buffer and keep it alive
        // between them.
        auto buffer = std::make_shared<QByteArray>();
        auto finish = [this, socket, buffer]() {
            // finish runs on the end of the message and again on the disconnect that it causes
            // itself; the mark lets the first run through, so a request is emitted once.
            if (socket->property("kxHandled").toBool()) return;
            socket->setProperty("kxHandled", true);
            // A text over the limit becomes an empty one, which is still answered and emitted, so
            // the receiver has to expect empty text.
            QByteArray text = buffer->size() <= qsizetype(kMaxHandOffLength) ? *buffer : QByteArray();
            if (text.endsWith('\n')) text.chop(1);
            // The sender is answered at once and the request acted on later, from
            // the event loop: acting may ask the candidate a question, the sender
            // does not wait that long, and its socket may be gone by the answer.
            if (socket->state() == QLocalSocket::ConnectedState) {
                socket->write(kHandledReply);
                socket->flush();
                socket->disconnectFromServer();
            }
            QMetaObject::invokeMethod(
                this, [this, text] { emit handOffReceived(text); }, Qt::QueuedConnection);
        };
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer, finish]() {
            buffer->append(socket->readAll());
            if (buffer->endsWith('\n') || buffer->size() > qsizetype(kMaxHandOffLength)) finish();
        });
        // A sender that closes without a final newline still has its bytes handled.
        connect(socket, &QLocalSocket::disconnected, this, finish);
    }
}

bool SingleInstance::sendToPrimary(const QByteArray& text, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    // The timeout applies to each of the three waits, so 1000 can hold the caller for about 3000
    // milliseconds.
    if (!socket.waitForConnected(timeoutMs)) return false;
    // A newline never occurs in a valid hand-off text, so it marks the end.
    QByteArray message = text;
    message.replace('\n', ' ');
    socket.write(message + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    if (!socket.waitForReadyRead(timeoutMs)) return false;
    // Compared without its newline, so "handled" is enough.
    return socket.readAll().startsWith(kHandledReply.trimmed());
}

} // namespace kx
