#pragma once

#include "chat/open_router_model_choice.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vantle {

// The OpenRouter models offered before (or without) a fetched list.
class OpenRouterChatModels {
public:
    static const QStringList& all();
    static QString defaultModel();
    // One choice per built-in id, named by its id.
    static QList<OpenRouterModelChoice> builtInChoices();
};

}  // namespace vantle
