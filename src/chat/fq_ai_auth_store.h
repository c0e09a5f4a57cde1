#pragma once

#include "chat/chat_http_client.h"
#include "chat/fq_ai_auth_session.h"
#include "chat/provider_error.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vantle {

// The hosted assistant's account on the main thread: signs in or up with the
// e-mail and password of the sign-in card, keeps the session in the keyring,
// refreshes the access token shortly before it expires, and signs out. The
// keyring is read and written on its own queue: until the stored session has
// come, nobody is signed in and a token asked for waits for it.
// Refreshes run one at a time: whoever needs one while it runs waits for it.
// Only the server's rejection of a refresh signs the user out; a network that
// is down does not.
class FQAIAuthStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<FQAIAuthSession> session READ session NOTIFY sessionChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool sessionReading READ sessionReading NOTIFY sessionReadingChanged)
    Q_PROPERTY(QString emailDraft READ emailDraft WRITE setEmailDraft NOTIFY emailDraftChanged)
    Q_PROPERTY(QString passwordDraft READ passwordDraft WRITE setPasswordDraft NOTIFY passwordDraftChanged)
    Q_PROPERTY(QString formError READ formError NOTIFY formErrorChanged)
public:
    // Where the account is reached, how, and what time it is (Unix seconds).
    struct Network {
        QUrl endpoint = FQAIAuthStore::endpoint();
        ChatHttpClient::Settings http;
        std::function<double()> now = &FQAIAuthStore::unixTimeNow;
    };
    // How a post ended: the reply object, or the error; `rejected` when the
    // server answered outside 200 to 299.
    struct PostResult {
        std::optional<QJsonObject> reply;
        std::optional<ProviderError> error;
        bool rejected = false;
    };
    using PostDone = std::function<void(const PostResult&)>;
    using TokenDone = std::function<void(const std::optional<QString>&)>;

    static constexpr const char* sessionKey = "fernquillAI.cloud.session";
    static constexpr const char* clientWord = "vantle";
    static constexpr const char* errorDomain = "fq.AI";
    static constexpr int kTimeoutMs = 45'000;
    // A token this close to its expiry is refreshed first.
    static constexpr int kRefreshMarginSeconds = 60;
    static constexpr int kMinimumPasswordLength = 6;

    static FQAIAuthStore& shared();
    static QUrl endpoint();
    static double unixTimeNow();

    // Reads the stored session (moving one kept the old way into the keyring).
    explicit FQAIAuthStore(Network network, QObject* parent = nullptr);

    std::optional<FQAIAuthSession> session() const { return m_session; }
    QString statusMessage() const { return m_statusMessage; }
    bool busy() const { return m_busy; }
    // The stored session is still being read from the keyring.
    bool sessionReading() const { return m_sessionReading; }
    QString emailDraft() const { return m_emailDraft; }
    QString passwordDraft() const { return m_passwordDraft; }
    QString formError() const { return m_formError; }
    void setEmailDraft(const QString& text);
    void setPasswordDraft(const QString& text);

    bool isSignedIn() const { return m_session.has_value(); }
    QString signedInEmail() const;
    std::optional<QString> accessToken() const;

    void signIn();
    void signUp();
    void signOut();
    // The access token, refreshed first when it is due; none when nobody is
    // signed in, the server refused the refresh, or the token ran out while
    // the service could not be reached.
    void refreshIfNeeded(TokenDone done);

    void post(const QString& action, const QMap<QString, QString>& body, PostDone done);
    // None when the reply became the session, else the error's description.
    std::optional<QString> applySession(const QJsonObject& reply);
    void persist();

    // The platform's text for a reply without the session's members.
    static QString authenticationRequiredText();

Q_SIGNALS:
    void sessionChanged();
    void statusMessageChanged();
    void busyChanged();
    void sessionReadingChanged();
    void emailDraftChanged();
    void passwordDraftChanged();
    void formErrorChanged();

private:
    // The e-mail and password of the card, or none when they cannot be sent.
    std::optional<QMap<QString, QString>> credentials() const;
    void finishRefresh(const std::optional<QString>& token);
    void setSession(const std::optional<FQAIAuthSession>& session);
    void setStatusMessage(const QString& text);
    void setBusy(bool busy);
    void setFormError(const QString& text);
    void log(const QString& line) const;

    Network m_network;
    ChatHttpClient* m_client;
    std::optional<FQAIAuthSession> m_session;
    QString m_statusMessage;
    bool m_busy = false;
    QString m_emailDraft;
    QString m_passwordDraft;
    QString m_formError;
    bool m_sessionReading = true;
    // Those waiting for the stored session.
    QList<TokenDone> m_sessionWaiters;
    // Those waiting for the refresh under way; empty when none runs.
    QList<TokenDone> m_refreshWaiters;
    // Counts sign-ins and sign-outs: a refresh that began before one is not applied.
    quint64 m_sessionGeneration = 0;
};

}  // namespace vantle
