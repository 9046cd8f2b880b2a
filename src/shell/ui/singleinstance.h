// One running player per user. The first start holds a lock and listens on a
// local socket in a private folder; a later start sends its hand-off text there
// and waits until the running instance has received it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace kx {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // folder holds the lock and the socket; empty: the default folder
    // (XDG_RUNTIME_DIR when usable, else a private folder in the temp folder).
    explicit SingleInstance(const QString& folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();
    QString socketPath() const;

    // True when this process is now the running instance.
    bool tryBecomePrimary();
    // Sends text to the running instance and waits for its answer; false when
    // none answers within timeoutMs.
    bool sendToPrimary(const QByteArray& text, int timeoutMs = 5000) const;

signals:
    // A later start's hand-off text (possibly empty: just come to the front),
    // delivered from the event loop after the sender has had its answer.
    void handOffReceived(const QByteArray& text);

private:
    void acceptConnection();

    QString folder;
    std::unique_ptr<QLockFile> lock;
    QLocalServer* server = nullptr;
};

} // namespace kx
