// The hosted assistant's account replies: a stored session, and a sign-in,
// sign-up or refresh reply read into one. A session read back must encode to
// the same session.
#include "chat/fq_ai_auth_session.h"
#include "support/fuzz_input.h"

#include <QJsonDocument>

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body = vantle::fuzz::bytes(data, size);
    if (const auto stored = vantle::FQAIAuthSession::decode(body)) {
        if (vantle::FQAIAuthSession::decode(stored->encode()) != stored) __builtin_trap();
    }
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    for (const qint64 now :
         {qint64(1'800'000'000), std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
        if (const auto session = vantle::FQAIAuthSession::fromReply(reply, now)) {
            if (vantle::FQAIAuthSession::decode(session->encode()) != session) __builtin_trap();
        }
    }
    return 0;
}
