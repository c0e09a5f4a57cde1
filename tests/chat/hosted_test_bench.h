#pragma once

#include "chat/ai_chat_model.h"
#include "chat/fq_ai_auth_store.h"
#include "support/event_loop.h"
#include "support/hosted_assistant_stand_in.h"
#include "support/offline_chat.h"
#include "support/test_certificate_authority.h"
#include "support/test_keyring.h"

#include <memory>

namespace vantle::test {

// A keyring of its own and the hosted assistant on loopback, with an account
// store and chat models that reach it. The store's clock runs `clockOffset`
// seconds ahead of the real one, so a test can let a token come due.
struct HostedTestBench {
    TestKeyring keyring;
    TestCertificateAuthority authority;
    HostedAssistantStandIn service{authority};
    double clockOffset = 0;

    FQAIAuthStore::Network accountNetwork(std::optional<int> timeoutMs = std::nullopt) {
        FQAIAuthStore::Network network;
        network.endpoint = service.endpoint();
        network.http.tls = service.clientTls();
        network.http.timeoutMs = timeoutMs;
        network.now = [this] { return FQAIAuthStore::unixTimeNow() + clockOffset; };
        return network;
    }
    // Once it has read the stored session.
    std::unique_ptr<FQAIAuthStore> makeStore(std::optional<int> timeoutMs = std::nullopt) {
        auto store = std::make_unique<FQAIAuthStore>(accountNetwork(timeoutMs));
        sessionRead(*store);
        return store;
    }
    // Every other provider stays on a closed port.
    AIChatModel::Network chatNetwork(FQAIAuthStore& account, std::optional<int> timeoutMs = std::nullopt) const {
        AIChatModel::Network network = offlineChat();
        network.endpoints.hostedAssistant = service.endpoint();
        network.http.tls = service.clientTls();
        network.http.timeoutMs = timeoutMs;
        network.account = &account;
        return network;
    }

    static bool sessionRead(const FQAIAuthStore& store) {
        return spinUntil([&store] { return !store.sessionReading(); }, 60'000);
    }
    static bool settled(const FQAIAuthStore& store) {
        return spinUntil([&store] { return !store.busy(); }, 60'000);
    }
    static bool signIn(FQAIAuthStore& store, const QString& email, const QString& password) {
        store.setEmailDraft(email);
        store.setPasswordDraft(password);
        store.signIn();
        return settled(store) && store.isSignedIn();
    }
    // The token refreshIfNeeded hands out, once it has.
    static std::optional<std::optional<QString>> tokenFrom(FQAIAuthStore& store) {
        auto token = std::make_shared<std::optional<std::optional<QString>>>();
        store.refreshIfNeeded([token](const std::optional<QString>& given) { *token = given; });
        if (!spinUntil([token] { return token->has_value(); }, 60'000)) return std::nullopt;
        return *token;
    }
};

}  // namespace vantle::test
