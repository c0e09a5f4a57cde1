/*
 * Plays the hosted assistant's account and chat service over HTTPS for a client under test. Each
 * request passes through handle(), which checks its outer form and sends it on to account() or
 * chat(). account() issues tokens through sessionFor(), and chat() looks them up in the same
 * tables. Requests of the wrong form end in refuse(), which notes the problem for the test, while
 * ordinary failures such as a wrong password get an error reply and no note.
 */
#include "support/hosted_assistant_stand_in.h"

#include "chat/chat_http_client.h"
#include "support/compact_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace vantle::test {

namespace {

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// Whether `object` has exactly `keys`.
bool hasExactly(const QJsonObject& object, QStringList keys) {
    // Sorting both lists makes their order irrelevant; a missing key fails the comparison just as
    // an extra one does.
    QStringList present = object.keys();
    present.sort();
    keys.sort();
    return present == keys;
}

}  // namespace

HostedAssistantStandIn::HostedAssistantStandIn(const TestCertificateAuthority& authority)
    : m_server(authority.issue({QStringLiteral("localhost"), QStringLiteral("127.0.0.1")})),
      m_clientTls(ChatHttpClient::defaultTlsConfiguration()) {
    // This replaces the whole list, so a client with this configuration accepts only certificates
    // from the test authority.
    m_clientTls.setCaCertificates({authority.certificate()});
    m_server.setHandler([this](const Request& request) {
        // Seen and checked even when the reply is another.
        Reply reply = handle(request);
        // An interceptor that returns nullopt keeps the ordinary reply. Whatever it returns,
        // handle() has already changed the state, so a replaced sign-in reply still leaves its
        // tokens issued.
        if (intercept) {
            if (std::optional<Reply> instead = intercept(request)) reply = *instead;
        }
        // Goes by the last action noted. Before the first one the index is -1, for which value()
        // gives an empty string.
        if (heldActions.contains(m_actions.value(m_actions.size() - 1))) reply.waitBefore = {0};
        return reply;
    });
}

QUrl HostedAssistantStandIn::endpoint() const {
    QUrl url = m_server.base();
    url.setPath(QStringLiteral("/api/fernquill-ai"));
    return url;
}

QSslConfiguration HostedAssistantStandIn::clientTls() const { return m_clientTls; }

QStringList HostedAssistantStandIn::actions() const { return m_actions; }

// Drops both kinds of token, so the next chat and the next refresh for this e-mail each get a 401.
// The password stays, and signing in again works.
void HostedAssistantStandIn::revokeSessions(const QString& email) {
    for (auto it = m_accessTokens.begin(); it != m_accessTokens.end();) {
        it = it->email == email ? m_accessTokens.erase(it) : std::next(it);
    }
    for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end();) {
        it = it.value() == email ? m_refreshTokens.erase(it) : std::next(it);
    }
}

void HostedAssistantStandIn::expire(const QByteArray& accessToken) {
    // Only the access token runs out; its refresh token still buys a new session. The check keeps
    // operator[] from adding an unknown token.
    if (m_accessTokens.contains(accessToken)) m_accessTokens[accessToken].expiresAt = nowSeconds() - 1;
}

QString HostedAssistantStandIn::replyText(const Chat& chat) {
    // Three messages ending in "Hi" for the tier juniper give "[juniper] 3 lines, last: Hi", so a
    // test can tell from the reply what arrived.
    return "[" + chat.tier + "] " + QString::number(chat.messages.size()) +
           " lines, last: " + (chat.messages.isEmpty() ? QString() : chat.messages.last().second);
}

HostedAssistantStandIn::Reply HostedAssistantStandIn::refuse(const QString& problem) {
    m_problems.append(problem);
    return ProviderStandIn::json(compact({{"error", problem}}), 400);
}

HostedAssistantStandIn::Reply HostedAssistantStandIn::handle(const Request& request) {
    if (request.method != "POST") return refuse("method " + request.method);
    if (request.path != "/api/fernquill-ai") return refuse("path " + request.path);
    if (request.headers.value("content-type") != "application/json") {
        return refuse("content-type " + request.headers.value("content-type"));
    }
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) return refuse("body is no JSON object");
    const QJsonObject body = document.object();
    // Requests refused up to this point leave no entry in m_actions.
    if (body.value("client") != QJsonValue("vantle")) return refuse("client " + compact(body));
    if (body.contains("action")) {
        const QString action = body.value("action").toString();
        // Noted ahead of the checks that follow, so a refused account request still appears in
        // actions().
        m_actions.append(action);
        if (request.headers.contains("authorization")) return refuse(action + " carries an Authorization header");
        return account(action, body);
    }
    m_actions.append("chat");
    return chat(request, body);
}

HostedAssistantStandIn::Reply HostedAssistantStandIn::sessionFor(const QString& email, const QString& userId) {
    // The serial number keeps tokens distinct when one e-mail signs in repeatedly. m_issued keeps
    // each of them, even after it is used up or revoked.
    ++m_serial;
    const QByteArray access = "fq-access-" + QByteArray::number(m_serial) + "-" + QByteArray::number(qHash(email), 16);
    const QByteArray refresh = "fq-refresh-" + QByteArray::number(m_serial) + "-" +
                               QByteArray::number(qHash(email), 16);
    const qint64 expiresAt = nowSeconds() + lifetimeSeconds;
    m_accessTokens.insert(access, {email, expiresAt});
    m_refreshTokens.insert(refresh, email);
    m_issued << access << refresh;
    QJsonObject reply{{"access_token", QString::fromLatin1(access)},
                      {"refresh_token", QString::fromLatin1(refresh)},
                      {"token_type", "bearer"},
                      {"user", QJsonObject{{"id", userId}, {"email", email}}}};
    // The expiry goes out either as a point in time or as a duration. With a lifetime of 3600
    // issued at second 1000, that is expires_at 4600 or expires_in 3600.
    if (sendsExpiresAt) {
        reply.insert("expires_at", expiresAt);
    } else {
        reply.insert("expires_in", lifetimeSeconds);
    }
    return ProviderStandIn::json(compact(reply));
}

HostedAssistantStandIn::Reply HostedAssistantStandIn::account(const QString& action, const QJsonObject& body) {
    if (action == "authSignIn" || action == "authSignUp") {
        if (!hasExactly(body, {"action", "client", "email", "password"}))
            return refuse(action + " fields " + compact(body));
        if (!body.value("email").isString() || !body.value("password").isString()) return refuse(action + " types");
        const QString email = body.value("email").toString();
        const QString password = body.value("password").toString();
        if (email != email.trimmed() || !email.contains('@')) return refuse(action + " e-mail " + email);
        if (action == "authSignIn") {
            // value() gives an empty string for an unknown e-mail, which would equal an empty
            // password; contains() rules that out.
            if (m_passwords.value(email) != password || !m_passwords.contains(email)) {
                return ProviderStandIn::json(R"({"error":"Invalid login credentials"})", 401);
            }
            return sessionFor(email, "user-" + email.section('@', 0, 0));
        }
        if (m_passwords.contains(email)) return ProviderStandIn::json(R"({"error":"User already registered"})", 422);
        m_passwords.insert(email, password);
        // The account is stored by now, so a client told to sign in can do so with the same
        // password.
        if (!signUpGivesSession) return ProviderStandIn::json(R"({"needsSignIn":true})");
        return sessionFor(email, "user-" + email.section('@', 0, 0));
    }
    if (action == "authRefresh") {
        if (!hasExactly(body, {"action", "client", "refresh_token"}) || !body.value("refresh_token").isString()) {
            return refuse(action + " fields " + compact(body));
        }
        const QByteArray token = body.value("refresh_token").toString().toUtf8();
        const auto known = m_refreshTokens.constFind(token);
        // A token that was already used or revoked ends up here as well, since both are removed
        // from the table.
        if (known == m_refreshTokens.constEnd()) {
            return ProviderStandIn::json(R"({"error":"Invalid Refresh Token: Refresh Token Not Found"})", 401);
        }
        // Copied out before the removal, which invalidates the iterator.
        const QString email = *known;
        // A refresh token is good once.
        m_refreshTokens.remove(token);
        return sessionFor(email, "user-" + email.section('@', 0, 0));
    }
    return refuse("unknown action " + action);
}

HostedAssistantStandIn::Reply HostedAssistantStandIn::chat(const Request& request, const QJsonObject& body) {
    const QString tier = body.value("tier").toString();
    // Only this tier must send enableTools. Because the field check is exact, the other tiers are
    // refused if they send it.
    const bool tools = tier == "ferncode";
    QStringList expected{"messages", "tier", "webSearch", "onlineMode", "mode", "client"};
    if (tools) expected.append("enableTools");
    if (!hasExactly(body, expected)) return refuse("chat fields " + compact(body));
    if (!QStringList{"juniper", "quince", "ferncode"}.contains(tier)) return refuse("tier " + tier);
    if (body.value("webSearch") != QJsonValue(true) || body.value("onlineMode") != QJsonValue(true) ||
        body.value("mode") != QJsonValue("agent") || (tools && body.value("enableTools") != QJsonValue(true))) {
        return refuse("chat switches " + compact(body));
    }
    if (request.headers.value("user-agent") != "Vantle/1.5.8")
        return refuse("user-agent " + request.headers.value("user-agent"));
    if (!body.value("messages").isArray()) return refuse("messages is no array");
    const QJsonArray messages = body.value("messages").toArray();
    // Exactly 12 messages still pass; an empty array does too.
    if (messages.size() > 12) return refuse("more than 12 messages");
    Chat chat{{}, tier, tools, std::nullopt};
    for (const QJsonValue& entry : messages) {
        const QJsonObject message = entry.toObject();
        const QString role = message.value("role").toString();
        if (!hasExactly(message, {"role", "content"}) || (role != "user" && role != "assistant") ||
            !message.value("content").isString() || message.value("content").toString().isEmpty()) {
            return refuse("message " + compact(message));
        }
        chat.messages.append({role, message.value("content").toString()});
    }
    if (request.headers.contains("authorization")) {
        const QByteArray header = request.headers.value("authorization");
        // "Bearer " is 7 characters long, so a header of that size carries no token.
        if (!header.startsWith("Bearer ") || header.size() == 7) return refuse("authorization " + header);
        chat.token = header.mid(7);
        // Recorded before the token is looked up, so chats answered with 401 are also kept for the
        // test.
        m_chats.append(chat);
        const auto session = m_accessTokens.constFind(*chat.token);
        // A token whose expiry equals the current second already counts as expired.
        if (session == m_accessTokens.constEnd() || session->expiresAt <= nowSeconds()) {
            return ProviderStandIn::json(R"({"error":"Session expired. Sign in again."})", 401);
        }
    } else {
        // Chatting without signing in is allowed; the recorded chat then has no token.
        m_chats.append(chat);
    }
    return ProviderStandIn::json(compact({{"reply", replyText(chat)}, {"tier", tier}}));
}

}  // namespace vantle::test
