// A duel peer's byte stream: cut into lines (the input's first byte says where
// the reads split it), each line decoded, and the hello and proof fed to a
// handshake as a peer would.
#include "support/fuzz_input.h"
#include "support/shown_name.h"
#include "tools/duel_handshake.h"
#include "tools/duel_line_reader.h"
#include "tools/duel_message.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The step runs from 1 to 256: a first byte of 0 feeds the stream byte by byte, 255 in pieces
    // of 256. The added 1 also keeps the loop below moving.
    const std::size_t step = 1 + data[0];
    const QByteArray stream = vantle::fuzz::bytes(data + 1, size - 1);
    vantle::DuelLineReader reader;
    // The key is derived once and shared by the runs, while the reader and the handshake start
    // anew, so no run depends on an earlier one.
    static const auto key = vantle::DuelRoomKey::fromSecret(QByteArray(32, '\x07'));
    vantle::DuelHandshake handshake(key, vantle::DuelHandshake::Role::host,
                                    QByteArray(vantle::DuelMessage::kNonceBytes, '\x01'));
    for (qsizetype from = 0; from < stream.size(); from += static_cast<qsizetype>(step)) {
        for (const QByteArray& line : reader.append(stream.mid(from, static_cast<qsizetype>(step)))) {
            if (line.size() > vantle::DuelLineReader::kMaxLineBytes) std::abort();
            const auto message = vantle::DuelMessage::parse(line);
            if (!message) continue;
            if (const auto* hello = std::get_if<vantle::DuelMessage::Hello>(&*message)) {
                // Messages reach the handshake in the input's order, so a proof may come before
                // any hello, or either may come twice.
                handshake.receiveHello(hello->nonce);
            } else if (const auto* proof = std::get_if<vantle::DuelMessage::Proof>(&*message)) {
                handshake.receiveProof(proof->mac);
            } else {
                // This branch relies on the result being the one kind left; std::get would throw
                // on another.
                const auto& result = std::get<vantle::DuelResultPayload>(*message);
                for (const QString& text : {result.hostName, result.code}) {
                    if (!vantle::fuzz::isShownName(text)) std::abort();
                }
                // A result that parsed must also encode again.
                if (!result.encodedLine()) std::abort();
                if (result.score < 0 || result.score > vantle::DuelResultPayload::kMaxScore) std::abort();
                if (result.peakTemp < 0 || result.peakTemp > vantle::DuelResultPayload::kMaxPeakTemp) std::abort();
            }
        }
    }
    return 0;
}
