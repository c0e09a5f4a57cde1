// The hosted assistant's account replies: a stored session, and a sign-in,
// sign-up or refresh reply read into one. A session once written reads back
// as what was written (texts the JSON writer had to mend, lone surrogates,
// stay mended).
#include "chat/fq_ai_auth_session.h"
#include "support/fuzz_input.h"

#include <QJsonDocument>

#include <limits>

namespace {

void expectStable(const vantle::FQAIAuthSession& session) {
    const QByteArray written = session.encode();
    const std::optional<vantle::FQAIAuthSession> read = vantle::FQAIAuthSession::decode(written);
    if (!read || read->encode() != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body = vantle::fuzz::bytes(data, size);
    if (const auto stored = vantle::FQAIAuthSession::decode(body)) expectStable(*stored);
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    for (const qint64 now :
         {qint64(1'800'000'000), std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
        if (const auto session = vantle::FQAIAuthSession::fromReply(reply, now)) expectStable(*session);
    }
    return 0;
}
