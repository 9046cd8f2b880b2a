/*
 * Sends one entry as an HTTP POST and turns the result into a SendAnswer, waiting in a nested
 * event loop until the reply is finished. The constructor builds the authorization header once,
 * and each post() uses it again with the same network manager. The status stays 0 when no HTTP
 * answer came, and the reason is then the network error; outside 2xx the reason is drawn from the
 * body.
 */
#include "outbox/net/lrsclient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace kx {

namespace {

constexpr qsizetype kLongestReason = 300;

// The store's own word on a refusal, short and on one line.
std::string reasonOf(const QByteArray& body, int status) {
    std::string reason;
    // With exceptions turned off, a body that is not JSON gives a discarded value, which is no
    // object, so the raw text is used further down.
    const auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (json.is_object()) {
        if (json.contains("message") && json["message"].is_string())
            reason = json["message"].get<std::string>();
        if (json.contains("warnings") && json["warnings"].is_array()) {
            // Warnings follow the message: "bad" with warnings "a" and "b" becomes "bad; a; b".
            for (const auto& w : json["warnings"])
                if (w.is_string()) reason += (reason.empty() ? "" : "; ") + w.get<std::string>();
        }
    }
    if (reason.empty()) reason = body.left(kLongestReason).toStdString();
    if (reason.empty()) reason = "HTTP " + std::to_string(status);
    // Line breaks and tabs become blanks. The unsigned cast keeps UTF-8 bytes, negative where char
    // is signed, from being blanked too.
    for (char& c : reason)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (reason.size() > static_cast<size_t>(kLongestReason)) reason.resize(kLongestReason);
    return reason;
}

} // namespace

LrsClient::LrsClient(LrsEndpoint endpoint, LrsCredentials credentials, int timeoutMs)
    : endpoint_(std::move(endpoint)), timeoutMs_(timeoutMs),
      manager_(std::make_unique<QNetworkAccessManager>()) {
    const QByteArray pair = QByteArray::fromStdString(credentials.key + ":" + credentials.secret);
    authorization_ = "Basic " + pair.toBase64().toStdString();
    // Requests carry the secret: no cookies or cached answers are kept for them.
    manager_->setCookieJar(nullptr);
}

LrsClient::~LrsClient() = default;

SendAnswer LrsClient::post(const OutboxEntry& entry) {
    QNetworkRequest request(QUrl(QString::fromStdString(endpoint_.statements)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("X-Experience-API-Version", "1.0.3");
    request.setRawHeader("Authorization", QByteArray::fromStdString(authorization_));
    request.setTransferTimeout(timeoutMs_);
    // A redirect would carry the credentials elsewhere; it is answered as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply* reply = manager_->post(request, QByteArray::fromStdString(entry.statements));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, so waiting for it would never end.
    // User input is held back meanwhile, but timers and other events still run inside this call.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    SendAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A failed connection or a time-out before any answer has no status attribute; the 0 left in
    // place makes outcomeOfStatus() choose Retry.
    if (status.isValid()) {
        answer.status = status.toInt();
        if (answer.status < 200 || answer.status >= 300)
            answer.reason = reasonOf(reply->readAll(), answer.status);
    } else {
        answer.reason = reply->errorString().toStdString();
    }
    // The reply belongs to this call, and all that is needed from it has been copied.
    delete reply;
    return answer;
}

} // namespace kx
