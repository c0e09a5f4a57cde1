#pragma once

#include "chat/provider_error.h"

#include <QString>

namespace vantle {

// A request's failure below HTTP, in the transport's domain.
class ChatHttpFailure {
public:
    static constexpr const char* kTransportDomain = "Network";
    static ProviderError transport(int code, const QString& message) {
        return ProviderError{QString::fromLatin1(kTransportDomain), code, message};
    }
};

}  // namespace vantle
