#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace vantle {

// Whisper mode's decision: silent, or speaking for a reason.
class WhisperState {
public:
    static WhisperState silent() { return WhisperState(); }
    static WhisperState speaking(QString reason) { return WhisperState(std::move(reason)); }

    bool isSpeaking() const { return m_reason.has_value(); }
    // The reason while speaking; none while silent.
    const std::optional<QString>& reason() const { return m_reason; }

    friend bool operator==(const WhisperState&, const WhisperState&) = default;

private:
    WhisperState() = default;
    explicit WhisperState(QString reason) : m_reason(std::move(reason)) {}
    std::optional<QString> m_reason;
};

}  // namespace vantle
