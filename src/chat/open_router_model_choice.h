#pragma once

#include <QString>

namespace vantle {

// One model the OpenRouter picker offers.
struct OpenRouterModelChoice {
    QString id;
    QString name;

    // "name · id", or the id alone when the name is empty or the id itself.
    QString label() const;
    bool operator==(const OpenRouterModelChoice&) const = default;
};

}  // namespace vantle
