/*
 * Keeps the hosted assistant's sign-in: it reads the stored session at start, signs in, up and
 * out, and hands out access tokens, renewing them near expiry. Each request goes through post, and
 * a usable reply through applySession, which sets the session and stores it. m_sessionGeneration
 * rises on each sign-in or sign-up attempt and each sign-out, so that a stored session or a
 * refresh reply from before is recognised as outdated. Token requests wait in one list while the
 * stored session is read and in another while a refresh runs.
 */
#include "chat/fq_ai_auth_store.h"

#include "chat/chat_endpoints.h"
#include "chat/chat_storage_notice.h"
#include "chat/hosted_session_keychain.h"
#include "foundation/outside_text.h"
#include "platform/keychain.h"
#include "settings/developer_mode_store.h"

#include <QDateTime>
#include <QJsonDocument>

#include <cmath>

namespace vantle {

namespace {

const QString kSignInFailed = QStringLiteral("Sign-in failed.");

}  // namespace

FQAIAuthStore& FQAIAuthStore::shared() {
    // Allocated and never deleted, so the store is not destroyed during static destruction at
    // exit.
    static FQAIAuthStore* store = new FQAIAuthStore(Network{});
    return *store;
}

QUrl FQAIAuthStore::endpoint() { return ChatEndpoints::published().hostedAssistant; }

double FQAIAuthStore::unixTimeNow() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

QString FQAIAuthStore::authenticationRequiredText() { return QStringLiteral("Host requires authentication"); }

FQAIAuthStore::FQAIAuthStore(Network network, QObject* parent)
    : QObject(parent), m_network(std::move(network)), m_client(new ChatHttpClient(m_network.http, this)) {
    // The generation is copied now and compared when the read ends. m_sessionReading is cleared
    // before the waiters run, since refreshIfNeeded would otherwise queue them again.
    platform::Keychain::later(
        this, [] { return HostedSessionKeychain::load(); },
        [this, generation = m_sessionGeneration](const ChatStorageResult<HostedSessionKeychain::Stored>& stored) {
            m_sessionReading = false;
            // A sign-in or sign-out meanwhile is newer than what was stored.
            if (!stored.ok()) {
                log("fq.AI: the stored session cannot be read (" + ChatStorageNotice::forKeys(*stored.error) + ")");
            } else if (*stored.value && generation == m_sessionGeneration) {
                setSession(*stored.value);
            }
            Q_EMIT sessionReadingChanged();
            const QList<TokenDone> waiting = std::exchange(m_sessionWaiters, {});
            for (const TokenDone& done : waiting) refreshIfNeeded(done);
        });
}

void FQAIAuthStore::log(const QString& line) const { DeveloperModeStore::shared().log(line, QStringLiteral("app")); }

QString FQAIAuthStore::signedInEmail() const {
    if (!m_session) return QString();
    return OutsideText::cut(m_session->user.email.value_or(QString()));
}

// Gives the token without looking at its expiry; refreshIfNeeded is the way to one that is
// checked.
std::optional<QString> FQAIAuthStore::accessToken() const {
    if (!m_session) return std::nullopt;
    return m_session->accessToken;
}

void FQAIAuthStore::setEmailDraft(const QString& text) {
    m_emailDraft = text;
    Q_EMIT emailDraftChanged();
}

void FQAIAuthStore::setPasswordDraft(const QString& text) {
    m_passwordDraft = text;
    Q_EMIT passwordDraftChanged();
}

// Changes only the session in memory and tells listeners; storing it is the separate step persist.
void FQAIAuthStore::setSession(const std::optional<FQAIAuthSession>& session) {
    m_session = session;
    Q_EMIT sessionChanged();
}

// Both may carry what the service wrote: cut to be read.
void FQAIAuthStore::setStatusMessage(const QString& text) {
    m_statusMessage = OutsideText::cut(text);
    Q_EMIT statusMessageChanged();
}

void FQAIAuthStore::setBusy(bool busy) {
    m_busy = busy;
    Q_EMIT busyChanged();
}

void FQAIAuthStore::setFormError(const QString& text) {
    m_formError = OutsideText::cut(text);
    Q_EMIT formErrorChanged();
}

std::optional<QMap<QString, QString>> FQAIAuthStore::credentials() const {
    const QString email = m_emailDraft.trimmed();
    // The email is trimmed but the password is measured and sent exactly as typed, as spaces may
    // belong to it.
    if (!email.contains(QLatin1Char('@')) || m_passwordDraft.size() < kMinimumPasswordLength) return std::nullopt;
    return QMap<QString, QString>{{QStringLiteral("email"), email}, {QStringLiteral("password"), m_passwordDraft}};
}

// Ends in one of three results: a reply, a failure without a usable answer (rejected false), or
// the service's own refusal (rejected true, with the HTTP status as code). refreshIfNeeded relies
// on that difference to decide whether the session survives.
void FQAIAuthStore::post(const QString& action, const QMap<QString, QString>& body, PostDone done) {
    QJsonObject object;
    for (auto field = body.begin(); field != body.end(); ++field) object.insert(field.key(), field.value());
    // Inserted after the fields, so these two replace any field of the same name.
    object.insert(QStringLiteral("action"), action);
    object.insert(QStringLiteral("client"), QString::fromLatin1(clientWord));
    // A password or refresh token is in the body: never over plain HTTP to another machine.
    const ChatHttpClient::Request request{.method = "POST",
                                          .url = m_network.endpoint,
                                          .headers = {{"Content-Type", "application/json"}},
                                          .body = QJsonDocument(object).toJson(QJsonDocument::Compact),
                                          .timeoutMs = kTimeoutMs,
                                          .carriesKey = true};
    m_client->send(request, this, {}, [done](const ChatHttpClient::Outcome& outcome) {
        if (outcome.failure) {
            done({std::nullopt, outcome.failure, false});
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(outcome.body);
        // A body that is no JSON object becomes an empty reply. With a 2xx status that still
        // counts as a reply, and the caller finds the tokens missing.
        const QJsonObject reply = document.isObject() ? document.object() : QJsonObject();
        if (outcome.status >= 200 && outcome.status <= 299) {
            done({reply, std::nullopt, false});
            return;
        }
        const QJsonValue error = reply.value(QStringLiteral("error"));
        const QString message = error.isString() ? error.toString() : kSignInFailed;
        done({std::nullopt, ProviderError{QString::fromLatin1(errorDomain), outcome.status, message}, true});
    });
}

// The result is the failure text, so an empty optional means success. On failure the current
// session stays untouched.
std::optional<QString> FQAIAuthStore::applySession(const QJsonObject& reply) {
    // Rounding down keeps a counted expiry from falling late: 1000.9 counts as 1000.
    const std::optional<FQAIAuthSession> session = FQAIAuthSession::fromReply(
        reply, static_cast<qint64>(std::floor(m_network.now())));
    if (!session) return authenticationRequiredText();
    setSession(session);
    persist();
    return std::nullopt;
}

void FQAIAuthStore::persist() {
    // Signing out leaves no token in clear text, whatever the keyring does.
    if (!m_session) HostedSessionKeychain::eraseClearTextCopy();
    // The work takes a copy of the session and so does not depend on later changes to m_session.
    // An empty copy means the stored one is removed, which is why callers set the session first.
    platform::Keychain::later(
        this,
        [session = m_session] {
            return session ? HostedSessionKeychain::save(*session) : HostedSessionKeychain::remove();
        },
        [this](const std::optional<ChatStorageError>& error) {
            // The session still works for this run; only the next start will not find it.
            if (error) log("fq.AI: the session could not be stored (" + ChatStorageNotice::forKeys(*error) + ")");
        });
}

void FQAIAuthStore::signIn() {
    setFormError(QString());
    const std::optional<QMap<QString, QString>> fields = credentials();
    if (!fields) {
        setFormError(QStringLiteral("Use the same email and password as fernquillAI (min 6 characters)."));
        return;
    }
    setBusy(true);
    // Raised before the request goes out, so a stored session still being read or a refresh under
    // way cannot replace the outcome of this sign-in.
    ++m_sessionGeneration;
    post(QStringLiteral("authSignIn"), *fields, [this](const PostResult& result) {
        if (result.error) {
            setFormError(result.error->message);
        } else if (const std::optional<QString> failure = applySession(*result.reply)) {
            setFormError(*failure);
        } else {
            // The password draft is cleared only on success; after a failure it stays for another
            // try.
            setPasswordDraft(QString());
            // Follows applySession, because signedInEmail reads the session just set.
            setStatusMessage("Signed in as " + signedInEmail() + ".");
        }
        setBusy(false);
    });
}

void FQAIAuthStore::signUp() {
    setFormError(QString());
    const std::optional<QMap<QString, QString>> fields = credentials();
    if (!fields) {
        setFormError(QStringLiteral("Email and password (min 6) required."));
        return;
    }
    setBusy(true);
    ++m_sessionGeneration;
    post(QStringLiteral("authSignUp"), *fields, [this](const PostResult& result) {
        if (result.error) {
            setFormError(result.error->message);
            setBusy(false);
            return;
        }
        const QJsonObject& reply = *result.reply;
        // A 2xx reply has three forms: with an access token the user is signed in at once; with
        // "needsSignIn" exactly true the account exists but no session does; anything else is
        // shown as an error. The password draft is cleared only in the first.
        if (reply.value(QStringLiteral("access_token")).isString()) {
            if (const std::optional<QString> failure = applySession(reply)) {
                setFormError(*failure);
            } else {
                setPasswordDraft(QString());
                setStatusMessage(QStringLiteral("Account created."));
            }
        } else if (reply.value(QStringLiteral("needsSignIn")) == QJsonValue(true)) {
            const QJsonValue message = reply.value(QStringLiteral("message"));
            setStatusMessage(message.isString() ? message.toString() : QStringLiteral("Account created. Sign in."));
        } else {
            const QJsonValue error = reply.value(QStringLiteral("error"));
            setFormError(error.isString() ? error.toString() : QStringLiteral("Could not create account."));
        }
        setBusy(false);
    });
}

void FQAIAuthStore::signOut() {
    // Makes the reply of a running refresh outdated, so it cannot bring the session back. The
    // session must be emptied before persist, which chooses between saving and removing by it.
    // Nothing is sent to the service.
    ++m_sessionGeneration;
    setSession(std::nullopt);
    persist();
    setStatusMessage(QStringLiteral("Signed out."));
    setFormError(QString());
}

// `done` may run before this returns, when the answer is already known, or later, after the stored
// session is read or a refresh ends. It gets no token when nobody is signed in.
void FQAIAuthStore::refreshIfNeeded(TokenDone done) {
    if (m_sessionReading) {
        m_sessionWaiters.append(std::move(done));
        return;
    }
    if (!m_session) {
        done(std::nullopt);
        return;
    }
    // The margin renews a token shortly before it ends: with expiry 1000 and a margin of 60, it is
    // handed out as it is until 940.
    if (m_network.now() + kRefreshMarginSeconds < static_cast<double>(m_session->expiresAt)) {
        done(m_session->accessToken);
        return;
    }
    // Queued before the size is checked: the first caller sees 1 and sends the request, later ones
    // see more and only wait. finishRefresh must run on every path of the reply, or the list would
    // stay filled and no refresh would start again.
    m_refreshWaiters.append(std::move(done));
    if (m_refreshWaiters.size() > 1) return;  // one is under way: wait for it

    const quint64 generation = m_sessionGeneration;
    post(QStringLiteral("authRefresh"), {{QStringLiteral("refresh_token"), m_session->refreshToken}},
         [this, generation](const PostResult& result) {
             // Signed out or in again meanwhile: this reply belongs to no session.
             if (generation != m_sessionGeneration) {
                 // The waiters get the token of whatever session holds now, or none after a
                 // sign-out.
                 finishRefresh(accessToken());
                 return;
             }
             // applySession returns nothing on success, hence the negation. A reply without usable
             // tokens passes on to the last check below.
             if (result.reply && !applySession(*result.reply)) {
                 finishRefresh(accessToken());
                 return;
             }
             // Only a 4xx refusal ends the session: 401 signs the user out, while 503 or a lost
             // connection keeps the session for a later try.
             if (result.rejected && result.error->code >= 400 && result.error->code <= 499) {
                 log("fq.AI: the session was refused, code " + QString::number(result.error->code));
                 setSession(std::nullopt);
                 persist();
                 finishRefresh(std::nullopt);
                 return;
             }
             // The service could not be reached or gave nothing usable: still
             // signed in, and the token goes out while it has not run out.
             const bool live = m_session && m_network.now() < static_cast<double>(m_session->expiresAt);
             finishRefresh(live ? accessToken() : std::nullopt);
         });
}

void FQAIAuthStore::finishRefresh(const std::optional<QString>& token) {
    // The list is emptied before any callback runs, so one that asks for a token again starts a
    // new round and does not change the list being walked.
    const QList<TokenDone> waiting = std::move(m_refreshWaiters);
    m_refreshWaiters.clear();
    for (const TokenDone& done : waiting) done(token);
}

}  // namespace vantle
