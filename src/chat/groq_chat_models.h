#pragma once

#include <QString>
#include <QStringList>

namespace vantle {

// The models the Groq picker offers.
class GroqChatModels {
public:
    static const QStringList& all();
    static QString defaultModel();
};

}  // namespace vantle
