/*
 * Checks the endpoint and the outbox folder at construction and starts a sending thread only when
 * both are usable. A finished attempt is put into the outbox on the caller's thread, then a queued
 * kick has the worker drain it and set a timer for the next retry. Both sides share one Outbox;
 * the worker's results come back as signals. Entries from earlier runs wait until start() or a new
 * attempt brings a kick.
 */
#include "outbox/service/outboxservice.h"

#include "kxutils/privatefolder.h"
#include "outbox/net/lrsclient.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <cstdlib>

namespace kx {

namespace {

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Lives on the worker thread: sends due entries whenever kicked or when the
// next retry is due.
class OutboxWorker : public QObject {
    Q_OBJECT
public:
    OutboxWorker(std::shared_ptr<Outbox> outbox, LrsEndpoint endpoint, LrsCredentials credentials,
                 const OutboxSettings& settings)
        : outbox_(std::move(outbox)), endpoint_(std::move(endpoint)), credentials_(std::move(credentials)),
          schedule_(settings.firstRetryMs, settings.longestRetryMs), timeoutMs_(settings.timeoutMs) {}

public slots:
    void kick() {
        // Made on the first kick because the constructor still runs on the creating thread, and a
        // QTimer has to be started from the thread it belongs to.
        if (!client_) {
            client_ = std::make_unique<LrsClient>(endpoint_, credentials_, timeoutMs_);
            // Later kicks reuse client_ and do not read credentials_ again, so this copy of the
            // secret is overwritten.
            credentials_.secret.assign(credentials_.secret.size(), '\0');
            timer_ = new QTimer(this);
            timer_->setSingleShot(true);
            connect(timer_, &QTimer::timeout, this, &OutboxWorker::kick);
        }
        const DrainReport report = drainOutbox(
            *outbox_, schedule_, [this](const OutboxEntry& e) { return client_->post(e); }, steadyMs());
        for (const auto& [id, answer] : report.refusals) {
            // The examiner's log: which attempt and what the store said; never the credentials.
            qWarning().noquote() << "LRS refused attempt" << QString::fromStdString(id) << "HTTP"
                                 << answer.status << QString::fromStdString(answer.reason);
            emit refused(QString::fromStdString(id), answer.status, QString::fromStdString(answer.reason));
        }
        if (report.stored > 0) emit sent(report.stored);
        if (outbox_->pendingCount() == 0) {
            emit drained();
            return;
        }
        // A due time already past gives 0 instead of a negative interval: due at 5000, now 5200,
        // fires at once. Starting a running timer restarts it, so at most one retry is waiting.
        if (const auto next = schedule_.nextDue())
            timer_->start(static_cast<int>(std::max<int64_t>(0, *next - steadyMs())));
    }

signals:
    void sent(int count);
    void refused(const QString& attemptId, int httpStatus, const QString& reason);
    void drained();

private:
    std::shared_ptr<Outbox> outbox_;
    LrsEndpoint endpoint_;
    LrsCredentials credentials_;
    RetrySchedule schedule_;
    int timeoutMs_;
    std::unique_ptr<LrsClient> client_;
    QTimer* timer_ = nullptr;
};

// Every early return leaves enabled_ false and worker_ null, so enabled_ is set last and has to be
// checked before worker_ is used.
OutboxService::OutboxService(OutboxSettings settings, QObject* parent) : QObject(parent) {
    if (settings.endpoint.empty()) return; // the results stay on this machine
    std::string why;
    const auto endpoint = parseLrsEndpoint(settings.endpoint, &why);
    if (!endpoint) {
        problem_ = QString::fromStdString(why);
        return;
    }
    const auto folder = settings.folder.empty() ? userStateFolder() / "outbox" : settings.folder;
    outbox_ = std::make_shared<Outbox>(folder);
    if (!outbox_->usable()) {
        problem_ = QString::fromStdString(outbox_->problem());
        return;
    }
    options_.homePage = settings.homePage.empty() ? endpoint->base : settings.homePage;
    options_.accountDetail = settings.accountDetail;
    // Has no parent, since Qt does not move an object with a parent to another thread; the
    // finished signal deletes it instead.
    worker_ = new OutboxWorker(outbox_, *endpoint, {settings.key, settings.secret}, settings);
    settings.secret.assign(settings.secret.size(), '\0');
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &OutboxWorker::sent, this, &OutboxService::sent);
    connect(worker_, &OutboxWorker::refused, this, &OutboxService::refused);
    connect(worker_, &OutboxWorker::drained, this, &OutboxService::drained);
    thread_.start();
    enabled_ = true;
}

// quit() takes effect once a running kick returns, and wait() holds the members alive until the
// thread has ended. If it was never started, both return at once.
OutboxService::~OutboxService() {
    thread_.quit();
    thread_.wait();
}

void OutboxService::start() {
    if (enabled_) QMetaObject::invokeMethod(worker_, "kick", Qt::QueuedConnection);
}

bool OutboxService::attemptFinished(const TestState& state) {
    if (!enabled_) return false;
    // Written before the kick, so that the drain can find the entry. The kick follows even a
    // failed write, as older entries may be waiting.
    const bool written = outbox_->put(attemptEntry(state, options_));
    QMetaObject::invokeMethod(worker_, "kick", Qt::QueuedConnection);
    return written;
}

OutboxSettings OutboxService::settingsFrom(const QSettings& stored, const QString& endpointOverride) {
    OutboxSettings settings;
    const QString endpoint = endpointOverride.isEmpty()
                                 ? stored.value(QStringLiteral("LrsEndpoint")).toString()
                                 : endpointOverride;
    // Trimmed after the choice: an override of blanks still replaces the stored address and leaves
    // no endpoint.
    settings.endpoint = endpoint.trimmed().toStdString();
    settings.key = stored.value(QStringLiteral("LrsKey")).toString().toStdString();
    bool ok = false;
    const int detail = stored.value(QStringLiteral("LrsAccountDetail")).toString().trimmed().toInt(&ok);
    // Text that is no number, or one outside the range such as 4, keeps the default.
    if (ok && detail >= 1 && detail <= 3) settings.accountDetail = detail;
    settings.homePage = stored.value(QStringLiteral("LrsHomePage")).toString().trimmed().toStdString();
    if (!settings.endpoint.empty())
        settings.secret = secretFor(QString::fromStdString(settings.key)).value_or(std::string());
    return settings;
}

std::optional<std::string> OutboxService::secretFor(const QString& key) {
    // A variable that is set but empty counts as found and gives an empty secret.
    if (const char* fromEnvironment = std::getenv("KXX_LRS_SECRET")) return std::string(fromEnvironment);
    QKeychain::ReadPasswordJob job(QStringLiteral("KXX LRS"));
    // The job is on the stack, so it must not delete itself when finished.
    job.setAutoDelete(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Waits here for the asynchronous job. Other events still run, but clicks and keys are held
    // back so the user cannot set off something new meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() != QKeychain::NoError) return std::nullopt;
    return job.textData().toStdString();
}

} // namespace kx

#include "outboxservice.moc"
