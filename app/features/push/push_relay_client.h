#pragma once

#include "features/push/event_stream_parser.h"
#include "features/push/push_message.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace merdiva {

// This installation's link to the push relay (protocol in the README, "Push
// relay"): registration, the messaging token, and the event stream of
// messages, reconnected with backoff when it drops. The installation's
// credential stays in memory; a start registers afresh.
class PushRelayClient : public QObject
{
    Q_OBJECT

public:
    // Message ids remembered, so a message the relay sends again is not delivered twice.
    static constexpr std::size_t kRememberedMessages = 256;

    PushRelayClient(QUrl relayUrl, QNetworkAccessManager &network, QObject *parent = nullptr);
    ~PushRelayClient() override;

    // The subscription id of this installation; registers on first use.
    // Nothing when the relay cannot be reached.
    QCoro::Task<std::optional<QString>> subscriptionId();
    // A new messaging token; nothing when the relay cannot be reached.
    QCoro::Task<std::optional<QString>> newToken();
    // Deletes the token; false when the relay cannot be reached.
    QCoro::Task<bool> deleteToken();

    // Opens the event stream and keeps it open until stopListening().
    void startListening();
    void stopListening();
    [[nodiscard]] bool isStreamOpen() const { return m_streamOpen; }

    // 1 s after the first failure, doubling up to 30 s.
    [[nodiscard]] static std::chrono::milliseconds reconnectDelay(int failures);

    // The wait before each reconnection, in place of the client's own timer:
    // tests record the waits instead of sleeping them.
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    void setReconnectWait(Wait wait);

Q_SIGNALS:
    void messageReceived(const merdiva::PushMessage &message);
    void streamOpenChanged(bool open);

private:
    QCoro::Task<bool> ensureRegistered();
    void fireAndForgetStream();
    QCoro::Task<> connectStream();
    void readStream();
    void streamEnded();
    QCoro::Task<> reconnectAfter(Wait wait, std::chrono::milliseconds delay);
    void deliver(const StreamEvent &event);
    [[nodiscard]] QUrl endpoint(const QString &path) const;
    void setStreamOpen(bool open);

    QUrl m_relayUrl;
    QNetworkAccessManager &m_network;
    QByteArray m_installation; // the credential
    std::optional<QString> m_subscriptionId;
    bool m_registering = false;
    bool m_listening = false;
    bool m_streamOpen = false;
    int m_failures = 0;
    // Changes at every start and stop, so a wait that began before one
    // reconnects nothing.
    int m_listeningRound = 0;
    QPointer<QNetworkReply> m_stream;
    EventStreamParser m_parser;
    std::deque<QString> m_delivered;
    QTimer m_reconnect;
    Wait m_reconnectWait;

Q_SIGNALS:
    void registrationFinished();
};

} // namespace merdiva
