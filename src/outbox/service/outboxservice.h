// The player's outbox: at every finish and every save the attempt is written
// into the outbox folder at once (on the caller's thread, so a crash right
// after loses nothing), then sent on a worker thread; entries left from
// earlier runs are sent at start; failures are tried again with back-off
// while the program runs. Nothing is written or sent without an endpoint.
//
// The window calls attemptFinished() after a finish and resultsSaved() after
// a save, and shows refused() once to the candidate; the examiner's log gets
// the same line.
#pragma once

#include "outbox/endpoint.h"
#include "outbox/outbox.h"
#include "outbox/statements.h"
#include "results/teststate.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QThread>

#include <filesystem>
#include <memory>
#include <optional>

namespace kx {

struct OutboxSettings {
    std::string endpoint;         // the LRS's base address (setting "LrsEndpoint", or --lrs-endpoint)
    std::string key;              // setting "LrsKey"
    std::string secret;           // from KXX_LRS_SECRET or the desktop's secret store; never written anywhere
    int accountDetail = 1;        // setting "LrsAccountDetail": which candidate detail is the account name
    std::string homePage;         // setting "LrsHomePage"; empty: the endpoint
    std::filesystem::path folder; // empty: the user's state folder + "/outbox"
    int firstRetryMs = 2000;
    int longestRetryMs = 5 * 60 * 1000;
    int timeoutMs = 30000;
};

class OutboxWorker;

class OutboxService : public QObject {
    Q_OBJECT
public:
    explicit OutboxService(OutboxSettings settings, QObject* parent = nullptr);
    // Stops the worker; a request under way ends with its time-out at the latest.
    ~OutboxService() override;

    // False without a usable endpoint and folder: then every call does nothing.
    bool enabled() const { return enabled_; }
    // Why it is not enabled ("" when it is, or when no endpoint was set).
    QString problem() const { return problem_; }

    // Sends what earlier runs left in the outbox.
    void start();
    // The attempt after a finish or a save: written at once, sent in the background.
    // False when it could not be written.
    bool attemptFinished(const TestState& state);
    bool resultsSaved(const TestState& state) { return attemptFinished(state); }

    const Outbox* outbox() const { return outbox_.get(); }

    // The settings as the player keeps them: LrsEndpoint (replaced by
    // endpointOverride, --lrs-endpoint, when that is not empty), LrsKey,
    // LrsAccountDetail and LrsHomePage, and the secret from secretFor(). The
    // secret store is asked only when an endpoint is set.
    static OutboxSettings settingsFrom(const QSettings& stored, const QString& endpointOverride = {});

    // The secret for key: KXX_LRS_SECRET when set, else the desktop's secret
    // store (service "KXX LRS"); nullopt when neither has one.
    static std::optional<std::string> secretFor(const QString& key);

signals:
    // count attempts reached the store.
    void sent(int count);
    // Once per entry set aside: what the store said.
    void refused(const QString& attemptId, int httpStatus, const QString& reason);
    // The outbox holds nothing more to send.
    void drained();

private:
    bool enabled_ = false;
    QString problem_;
    StatementOptions options_;
    std::shared_ptr<Outbox> outbox_;
    QThread thread_;
    OutboxWorker* worker_ = nullptr;
};

} // namespace kx
