// Results to the examiner's record store: the outbox service is built at
// start-up (and again when a later start names another endpoint), is handed
// each finished and each saved attempt, and tells the candidate once when the
// store refuses one.
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"

#include "outbox/service/outboxservice.h"

#include <QLoggingCategory>
#include <utility>

using namespace kx;

// The examiner's log of the outbox ("QT_LOGGING_RULES=kx.outbox.info=false" silences it).
Q_LOGGING_CATEGORY(lcOutbox, "kx.outbox", QtInfoMsg)

void TMainForm::setUpOutbox(const std::string& endpoint) {
    if (outbox_ && endpoint == outboxEndpoint_) return;
    // The old service's worker ends first: two senders must never share the folder.
    outbox_.reset();
    outboxEndpoint_ = endpoint;
    OutboxSettings settings =
        OutboxService::settingsFrom(*Settings::open(), QString::fromStdString(endpoint));
    if (settings.endpoint.empty()) return; // nothing is sent without an endpoint
    const std::string where = settings.endpoint;
    auto service = std::make_unique<OutboxService>(std::move(settings));
    if (!service->enabled()) {
        qCWarning(lcOutbox).noquote()
            << "results are not sent to" << QString::fromStdString(where) << "-" << service->problem();
        return;
    }
    qCInfo(lcOutbox).noquote() << "results go to" << QString::fromStdString(where);
    connect(service.get(), &OutboxService::refused, this,
            [this](const QString&, int status, const QString& reason) { outboxRefused(status, reason); });
    outbox_ = std::move(service);
    outbox_->start();
}

void TMainForm::outboxRefused(int httpStatus, const QString& reason) {
    // The service has logged it with the attempt's id; the candidate hears of it once a run.
    if (std::exchange(outboxRefusalTold_, true)) return;
    QString text = namedText("LrsRefused");
    if (text.isEmpty()) text = QStringLiteral("%1");
    const QString why =
        reason.isEmpty() ? QString::number(httpStatus) : QStringLiteral("%1 %2").arg(httpStatus).arg(reason);
    text.replace(QLatin1String("%1"), why);
    sayMessage("xLrsRefused");
    // Not modal: it may arrive in the middle of the next candidate's test.
    if (messageForm_) messageForm_->ShowMessageForm(namedText("LrsRefusedCaption"), text);
}
