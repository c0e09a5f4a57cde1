// Connection tests, the status polling and the OpenRouter model list.
#include "chat/ai_chat_model.h"

#include "chat/ai_key_util.h"
#include "chat/chat_reply_decoder.h"
#include "foundation/outside_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>

namespace vantle {

namespace {

// The smallest completion that still makes a model run: one user message of one word, and a reply
// held to a single token, so a test costs as little as it can.
QByteArray pingBody(const char* model) {
    return QJsonDocument(QJsonObject{{"model", model},
                                     {"max_tokens", 1},
                                     {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", "ping"}}}}})
        .toJson(QJsonDocument::Compact);
}

}  // namespace

// Must agree with testRequest, where these two providers are the ones that POST a pingBody. One
// given a pingBody there but left out here would be billed or loaded on each poll, even with the
// chat out of view.
bool AIChatModel::testSendsCompletion(AIProvider provider) {
    return provider == AIProvider::anthropic || provider == AIProvider::lmStudio;
}

// The page is taken out before it is put in, so one shown twice in a row is held once and a single
// hide is enough to drop it.
void AIChatModel::setChatPageShown(const QObject* page, bool shown) {
    // A page gone without hiding counts no longer.
    m_shownPages.removeIf([page](const QPointer<const QObject>& shownPage) { return !shownPage || shownPage == page; });
    // Hiding leaves the timer alone: later rounds still test the providers that send no
    // completion, and refreshAllStatuses skips the rest once no page is left.
    if (!shown) return;
    m_shownPages.append(page);
    startStatusPolling();
}

bool AIChatModel::isChatTabShown() const {
    return std::any_of(m_shownPages.cbegin(), m_shownPages.cend(),
                       [](const QPointer<const QObject>& page) { return !page.isNull(); });
}

// Showing a page asks for a round of tests at once, through deliverLater, instead of leaving old
// verdicts up until the timer first fires.
void AIChatModel::startStatusPolling() {
    m_statusTimer.start();
    deliverLater([this] { refreshAllStatuses(); });
}

// Calls done once, after each provider picked for this round has its verdict, whether the round
// started the test or joined one already running.
void AIChatModel::refreshAllStatuses(std::function<void()> done) {
    QList<AIProvider> tested;
    for (const AIProvider provider : allAIProviders()) {
        // A completion every 30 s costs the user money (or loads a local
        // model) around the clock: only while the chat is in view.
        if (testSendsCompletion(provider) && !isChatTabShown()) continue;
        tested.append(provider);
    }
    // With nothing to test, no countDown would ever run, so done has to be called here.
    if (tested.isEmpty()) {
        if (done) done();
        return;
    }
    // Set to the full count before any test starts, because checkStatus can answer within the
    // call. With three providers and the first lacking a key, it goes from 3 to 2 and done still
    // waits for the others. It is shared since the copies of countDown outlive this method.
    auto remaining = std::make_shared<qsizetype>(tested.size());
    auto countDown = [remaining, done] {
        if (--*remaining == 0 && done) done();
    };
    for (const AIProvider provider : tested) {
        const auto running = m_tests.find(provider);
        if (running != m_tests.end()) {
            // Joined, not started again: checkStatus would cancel the running test, and a slow
            // server could be cut off by each new round.
            running->waiters.append(countDown);
        } else {
            checkStatus(provider, countDown);
        }
    }
}

// Ends the running test without a verdict and hands its waiters to the caller, who must call them
// or pass them on, or a refreshAllStatuses round would never finish. The entry goes before the
// cancel, so a late answer finds nothing to settle.
QList<std::function<void()>> AIChatModel::endTest(AIProvider provider) {
    const RunningTest running = m_tests.take(provider);
    if (running.call) running.call->cancel();
    return running.waiters;
}

// Starts a test in place of a running one and takes over its waiters, which then hear the new
// verdict. Cases that can be decided without a test set the status and call the waiters before
// returning.
void AIChatModel::checkStatus(AIProvider provider, std::function<void()> done) {
    QList<std::function<void()>> waiters = endTest(provider);
    if (done) waiters.append(std::move(done));
    auto finish = [waiters] {
        for (const auto& waiter : waiters) waiter();
    };
    const AIProviderKind kind = kindOf(provider);
    // The plates are never contacted, so a test proves nothing about them: a
    // reply the knowledge base had to give stays the verdict until one comes through.
    if (kind == AIProviderKind::hostedPlate &&
        m_providerStatuses.value(provider, AIProviderStatus::initial()).state == AIConnectionState::offlineError) {
        finish();
        return;
    }
    // A provider that lives by the user's key asks for one; the others, below, are shown as not
    // configured.
    if (kind == AIProviderKind::keyProvider && !usableKey(provider)) {
        setStatus(provider, {AIConnectionState::needsApiKey, QDateTime::currentDateTime(), {}, false});
        finish();
        return;
    }
    if (kind != AIProviderKind::keyProvider && !isConfigured(provider)) {
        setStatus(provider, {AIConnectionState::notConfigured, QDateTime::currentDateTime(), {}, false});
        finish();
        return;
    }
    const QString key = AIKeyUtil::normalize(m_keys.value(provider, QString::fromLatin1(AIKeyUtil::kLocalMark)));
    // The last state and message stay in place while the test runs, and only the checking mark is
    // added. The answer below relies on this to tell whether the state changed.
    AIProviderStatus checking = m_providerStatuses.value(provider, AIProviderStatus::initial());
    checking.isChecking = true;
    setStatus(provider, checking);

    // If test 4 is replaced by test 5, an answer to 4 finds serial 5 in m_tests and is dropped.
    const quint64 serial = ++m_testSerial;
    ChatHttpCall* call = testConnection(provider, key, [this, provider, kind, serial](
                                                           const std::optional<ProviderError>& error) {
        // A test replaced by another has no say (a plate's verdict is not a call that could be cancelled).
        const auto running = m_tests.constFind(provider);
        if (running == m_tests.constEnd() || running->serial != serial) return;
        // Taken out before they are called, so a waiter that asks for another test finds none
        // running and is not called twice.
        const QList<std::function<void()>> waiters = m_tests.take(provider).waiters;
        const QDateTime now = QDateTime::currentDateTime();
        const AIConnectionState before = status(provider).state;
        if (!error) {
            setStatus(provider, {AIConnectionState::connected, now, {}, false});
        } else {
            // A local server that refuses the key counts as offline here, with its own words as
            // the message.
            const bool keyProblem = kind == AIProviderKind::keyProvider &&
                                    AIKeyUtil::isAuthError(error->message, error->code);
            const AIConnectionState state = keyProblem ? AIConnectionState::needsApiKey
                                                       : AIConnectionState::offlineError;
            setStatus(provider, {state, now, error->message, false});
            // Logged on a change of state only, or a server that stays down would add a line with
            // each poll.
            if (state != before) {
                log("Chat: " + displayName(provider) + " connection test failed, code " + QString::number(error->code));
            }
        }
        for (const auto& waiter : waiters) waiter();
    });
    // Entered after testConnection returns, so the answer must not come within that call: it would
    // find no entry and be dropped, and the test would count as running until replaced.
    m_tests.insert(provider, {serial, call, waiters});
}

ChatHttpClient::Request AIChatModel::testRequest(AIProvider provider, const QString& key) const {
    const ChatEndpoints& at = m_network.endpoints;
    const QByteArray bearer = "Bearer " + key.toUtf8();
    const QByteArray json = "application/json";
    // The key mark is on for all but LM Studio, which sets it by the key it has.
    ChatHttpClient::Request request{.timeoutMs = 8'000, .carriesKey = true, .maxReplyBytes = kMaxModelListBytes};
    switch (provider) {
    case AIProvider::gemini:
        request.url = ChatEndpoints::at(at.gemini, "/v1beta/models");
        request.headers = {{"x-goog-api-key", key.toUtf8()}};
        break;
    case AIProvider::openai:
        request.url = ChatEndpoints::at(at.openai, "/v1/models");
        request.headers = {{"Authorization", bearer}};
        break;
    case AIProvider::anthropic:
        request.method = "POST";
        request.url = ChatEndpoints::at(at.anthropic, "/v1/messages");
        request.headers = {{"Content-Type", json}, {"x-api-key", key.toUtf8()}, {"anthropic-version", "2023-06-01"}};
        request.body = pingBody("claude-3-5-haiku-20241022");
        break;
    case AIProvider::groq:
        request.url = ChatEndpoints::at(at.groq, "/openai/v1/models");
        request.headers = {{"Authorization", bearer}};
        break;
    case AIProvider::deepseek:
        request.url = ChatEndpoints::at(at.deepseek, "/v1/models");
        request.headers = {{"Authorization", bearer}};
        break;
    case AIProvider::openRouter:
        request.url = ChatEndpoints::at(at.openRouter, "/api/v1/models");
        request.headers = {{"Authorization", bearer}};
        break;
    case AIProvider::lmStudio:
        request.method = "POST";
        request.url = ChatEndpoints::at(at.lmStudio, "/v1/chat/completions");
        request.headers = {{"Content-Type", json}};
        // LM Studio can run without a key, so the header is sent only when there is a usable one,
        // and the mark follows it.
        request.carriesKey = AIKeyUtil::hasUsableKey(key);
        if (request.carriesKey) request.headers.append({"Authorization", bearer});
        request.body = pingBody("local-model");
        break;
    // Hosted plates and Ollama have no request here; testConnection turns them away before asking
    // for one.
    default: break;
    }
    return request;
}

ChatHttpCall* AIChatModel::testConnection(AIProvider provider, const QString& key, TestDone done) {
    switch (kindOf(provider)) {
    // No call to cancel, hence the null. The verdict is put off so that checkStatus can enter the
    // test first.
    case AIProviderKind::hostedPlate: deliverLater([done] { done(std::nullopt); }); return nullptr;
    case AIProviderKind::localServer:
        if (provider != AIProvider::lmStudio) return checkOllama(provider, std::move(done));
        break;
    case AIProviderKind::keyProvider: break;
    }
    return performTestRequest(testRequest(provider, key), displayName(provider), std::move(done));
}

ChatHttpCall* AIChatModel::performTestRequest(const ChatHttpClient::Request& request, const QString& providerName,
                                              TestDone done) {
    return m_client->send(request, this, {}, [providerName, done](const ChatHttpClient::Outcome& outcome) {
        if (outcome.failure) {
            done(outcome.failure);
        } else if (outcome.status == 200) {
            done(std::nullopt);
        } else {
            // The server's words are shown cut. A key problem named only past the cut shows as the key
            // text, or the status would not say what to mend.
            const std::optional<QString> whole = ChatReplyDecoder::errorText(outcome.body);
            // A 503 whose body holds no readable error shows as "HTTP 503".
            QString message = whole ? OutsideText::cut(*whole) : "HTTP " + QString::number(outcome.status);
            if (whole && AIKeyUtil::isAuthError(*whole, outcome.status) &&
                !AIKeyUtil::isAuthError(message, outcome.status)) {
                // checkStatus judges the key by this message, not by the whole body.
                message = friendlyAuthMessage(*whole, providerName, outcome.status);
            }
            done(ProviderError{providerName, outcome.status, message});
        }
    });
}

// Ollama is asked for its installed models, with no key: being up is not enough if the chosen
// model is absent.
ChatHttpCall* AIChatModel::checkOllama(AIProvider provider, TestDone done) {
    const QString model = ollamaModel(provider);
    ChatHttpClient::Request request{.url = ChatEndpoints::at(m_network.endpoints.ollama, "/api/tags"),
                                    .timeoutMs = 5'000,
                                    .maxReplyBytes = kMaxModelListBytes};
    return m_client->send(request, this, {}, [model, done](const ChatHttpClient::Outcome& outcome) {
        if (outcome.failure) {
            done(outcome.failure);
            return;
        }
        if (outcome.status != 200) {
            done(ProviderError{"Ollama", outcome.status, "HTTP " + QString::number(outcome.status)});
            return;
        }
        const std::optional<QStringList> names = ChatReplyDecoder::ollamaModelNames(outcome.body);
        // A server that answers without a model list is up.
        if (!names) {
            done(std::nullopt);
            return;
        }
        for (const QString& name : *names) {
            // Contained, not equal, because Ollama lists names with a tag: "mistral" is found in
            // "mistral:latest".
            if (name.toLower().contains(model.toLower())) {
                done(std::nullopt);
                return;
            }
        }
        // Reached with an empty list too. The code is 0 because the server itself answered 200.
        done(ProviderError{"Ollama", 0, "Model " + model + " not found \u2014 run: ollama pull " + model});
    });
}

// One load at a time; a second request while one runs is dropped, not queued.
void AIChatModel::loadOpenRouterModels() {
    if (m_openRouterModelsLoading) return;
    m_openRouterModelsLoading = true;
    Q_EMIT openRouterModelsLoadingChanged();
    fetchOpenRouterModels(usableKey(AIProvider::openRouter),
                          [this](const std::optional<QList<OpenRouterModelChoice>>& models) {
                              m_openRouterModelsLoading = false;
                              Q_EMIT openRouterModelsLoadingChanged();
                              // A failed or empty answer leaves the list already held, so the
                              // choices don't vanish.
                              if (models && !models->isEmpty()) {
                                  m_openRouterModels = *models;
                                  Q_EMIT openRouterModelsChanged();
                              }
                          });
}

}  // namespace vantle
