#pragma once

#include "chat/provider_error.h"
#include "foundation/outside_text.h"

#include <QString>

namespace vantle {

// A request's failure below HTTP, in the transport's domain. Its text may
// carry what a server sent (a status line's reason): cut to be read.
class ChatHttpFailure {
public:
    static constexpr const char* kTransportDomain = "Network";
    static ProviderError transport(int code, const QString& message) {
        return ProviderError{QString::fromLatin1(kTransportDomain), code, OutsideText::cut(message)};
    }
};

}  // namespace vantle
