// What the Advisor keeps in the settings file: its warning limits (JSON data)
// and its transcript (encoded chat messages).
#include "advisor/advisor_thresholds.h"
#include "foundation/chat_message.h"
#include "support/fuzz_input.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = vantle::fuzz::bytes(data, size);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        if (const auto thresholds = vantle::AdvisorThresholds::fromJson(document.object())) thresholds->toJson();
    }
    vantle::ChatMessage::decodeList(bytes);
    return 0;
}
