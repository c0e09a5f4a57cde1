#pragma once

#include <QString>

namespace vantle {

// Why a provider request failed: the provider's display name (or the
// transport's domain), the HTTP status or another code, and the text the
// transcript and the provider's status show.
struct ProviderError {
    QString provider;
    int code = 0;
    QString message;

    bool operator==(const ProviderError&) const = default;
};

}  // namespace vantle
