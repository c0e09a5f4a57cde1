#pragma once

#include "chat/ai_chat_model.h"
#include "chat/ai_keychain.h"
#include "chat/chat_http_client.h"
#include "foundation/pinned_session.h"
#include "support/event_loop.h"
#include "support/provider_stand_in.h"
#include "support/test_certificate_authority.h"
#include "support/test_keyring.h"

namespace vantle::test {

// A keyring of its own, a stand-in for the cloud providers (HTTPS under a test
// authority) and one for the local servers (plain HTTP), and models that
// reach them.
struct ProviderTestBench {
    // A wait for a request to end that outlasts the client's own deadline,
    // which ends it at the latest: a reply of megabytes may take most of that
    // on a busy machine.
    static constexpr int kRequestEndsWithinMs = ChatHttpClient::kDeadlineMs + 20'000;

    TestKeyring keyring;
    TestCertificateAuthority authority;
    ProviderStandIn cloud{authority.issue({QStringLiteral("localhost"), QStringLiteral("127.0.0.1")})};
    ProviderStandIn local;

    AIChatModel::Network network(std::optional<int> timeoutMs = std::nullopt) const {
        AIChatModel::Network network;
        const QUrl c = cloud.base();
        network.endpoints = {c, c, c, c, c, c, local.base(), local.base()};
        network.http.tls = PinnedSession::defaultTlsConfiguration();
        network.http.tls.setCaCertificates({authority.certificate()});
        network.http.timeoutMs = timeoutMs;
        return network;
    }

    // Status checks (model lists, one-token pings, Ollama's tags) answered as
    // a healthy provider would.
    static std::optional<ProviderStandIn::Reply> statusCheck(const ProviderStandIn::Request& request) {
        if (request.path == "/api/tags")
            return ProviderStandIn::json(R"({"models":[{"name":"llama3.2:latest"},{"name":"hermes3:latest"}]})");
        if (request.method == "GET") return ProviderStandIn::json(R"({"data":[]})");
        if (request.json().value("max_tokens").toInt() == 1) return ProviderStandIn::json(R"({"content":[]})");
        return std::nullopt;
    }

    // Every chat request that reached either stand-in.
    QList<ProviderStandIn::Request> chatRequests() const {
        QList<ProviderStandIn::Request> found;
        for (const ProviderStandIn* server : {&cloud, &local}) {
            for (const ProviderStandIn::Request& request : server->requests()) {
                if (!statusCheck(request)) found.append(request);
            }
        }
        return found;
    }

    // Both stand-ins answer status checks and give chat requests to `chat`.
    void answerChats(std::function<ProviderStandIn::Reply(const ProviderStandIn::Request&)> chat) {
        auto handler = [chat](const ProviderStandIn::Request& request) {
            if (auto check = statusCheck(request)) return *check;
            return chat(request);
        };
        cloud.setHandler(handler);
        local.setHandler(handler);
    }

    // Selects the provider and waits for the check a selection starts, so
    // that it cannot end after (and write over) the status a reply leaves.
    static bool selectSettled(AIChatModel& model, AIProvider provider) {
        // A model starts on the provider chosen last, and selecting it again tests nothing.
        if (model.selectedProvider() == provider) {
            model.checkStatus(provider);
        } else {
            model.selectProvider(provider);
        }
        return spinUntil([&model, provider] {
            const AIProviderStatus status = model.status(provider);
            return status.lastCheck.has_value() && !status.isChecking;
        });
    }

    static bool replyEnded(const AIChatModel& model) {
        return spinUntil([&model] { return !model.isLoading(); }, 60'000);
    }
};

}  // namespace vantle::test
