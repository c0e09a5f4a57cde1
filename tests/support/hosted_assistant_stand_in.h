#pragma once

#include "support/provider_stand_in.h"
#include "support/test_certificate_authority.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace vantle::test {

// The hosted assistant on loopback HTTPS: its account actions (sign-in,
// sign-up, refresh) and its chat reply, on one address. It keeps accounts
// and sessions as the service would, rotates the refresh token on every
// refresh, and checks every field of every request; a request that is off
// in any way is recorded in problems() and refused with 400.
class HostedAssistantStandIn {
public:
    using Request = ProviderStandIn::Request;
    using Reply = ProviderStandIn::Reply;

    struct Chat {
        QList<QPair<QString, QString>> messages;  // role, content
        QString tier;
        bool enableTools = false;
        std::optional<QByteArray> token;  // the bearer token, when one came
    };

    explicit HostedAssistantStandIn(const TestCertificateAuthority& authority);

    QUrl endpoint() const;
    QSslConfiguration clientTls() const;

    void addAccount(const QString& email, const QString& password) { m_passwords.insert(email, password); }
    // What a sign-in or refresh gives: the token's lifetime, and whether the
    // reply names the expiry itself ("expires_at") or only the lifetime.
    qint64 lifetimeSeconds = 3600;
    bool sendsExpiresAt = false;
    // Sign-up answers with a session, or asks the user to sign in.
    bool signUpGivesSession = true;
    // Replies to these actions ("chat" for a chat) wait for server().resume().
    QSet<QString> heldActions;
    // Answers a request before the service does, when it gives a reply.
    std::function<std::optional<Reply>(const Request&)> intercept;
    // Ends every session of the account, as a password change would.
    void revokeSessions(const QString& email);
    // Makes an access token run out now.
    void expire(const QByteArray& accessToken);

    const QStringList& problems() const { return m_problems; }
    QStringList actions() const;  // the action words received, "chat" for a chat
    const QList<Chat>& chats() const { return m_chats; }
    ProviderStandIn& server() { return m_server; }
    // Every token the service ever issued.
    QList<QByteArray> issuedTokens() const { return m_issued; }

    static QString replyText(const Chat& chat);

private:
    struct Session {
        QString email;
        qint64 expiresAt = 0;
    };
    Reply handle(const Request& request);
    Reply account(const QString& action, const QJsonObject& body);
    Reply chat(const Request& request, const QJsonObject& body);
    Reply sessionFor(const QString& email, const QString& userId);
    Reply refuse(const QString& problem);

    ProviderStandIn m_server;
    QSslConfiguration m_clientTls;
    QHash<QString, QString> m_passwords;
    QHash<QByteArray, Session> m_accessTokens;
    QHash<QByteArray, QString> m_refreshTokens;
    QList<QByteArray> m_issued;
    QStringList m_problems;
    QStringList m_actions;
    QList<Chat> m_chats;
    int m_serial = 0;
};

}  // namespace vantle::test
