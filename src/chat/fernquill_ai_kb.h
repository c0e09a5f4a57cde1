#pragma once

#include "chat/fernquill_ai_intent.h"

#include <QList>
#include <QStringList>

namespace vantle {

// The offline assistant's table of intents, built once on first use and never
// changed. Its rows live in files of their own by topic group: this program,
// the assistant and troubleshooting, the maker and its other products.
class FernquillAIKB {
public:
    static const QList<FernquillAIIntent>& intents();
    // The maker's other products the table covers, as the "not sure" text names them.
    static QStringList otherProductNames();

private:
    static QList<FernquillAIIntent> programRows();
    static QList<FernquillAIIntent> assistantRows();
    static QList<FernquillAIIntent> makerRows();
};

}  // namespace vantle
