#pragma once

#include "tools/duel_result_payload.h"

#include <QByteArray>

#include <optional>
#include <variant>

namespace vantle {

// One line of the duel's conversation. Before any result each side proves it
// knows the room code: a hello with a fresh nonce, then a proof over both
// nonces (`DuelHandshake`).
struct DuelMessage {
    static constexpr qsizetype kNonceBytes = 16;
    static constexpr qsizetype kProofBytes = 32;

    struct Hello {
        QByteArray nonce;
    };
    struct Proof {
        QByteArray mac;
    };
    using Content = std::variant<Hello, Proof, DuelResultPayload>;

    // None for a line that is not a JSON object of a known type with well-formed members.
    static std::optional<Content> parse(const QByteArray& line);
    static QByteArray helloLine(const QByteArray& nonce);
    static QByteArray proofLine(const QByteArray& mac);
};

}  // namespace vantle
