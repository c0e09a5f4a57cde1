#pragma once

#include "chat/provider_error.h"

#include <QByteArray>

#include <optional>

namespace vantle {

// How one request ended: an HTTP answer (its status and, unless it was
// streamed out, its body) or a failure below HTTP.
struct ChatHttpOutcome {
    int status = 0;
    QByteArray body;
    std::optional<ProviderError> failure;
};

}  // namespace vantle
