/*
 * Joins the three row groups into one static table; C++ runs its initializer once even when
 * several threads ask first.
 */
#include "chat/fernquill_ai_kb.h"

namespace vantle {

const QList<FernquillAIIntent>& FernquillAIKB::intents() {
    static const QList<FernquillAIIntent> table = [] {
        QList<FernquillAIIntent> rows = programRows();
        rows += assistantRows();
        rows += makerRows();
        return rows;
    }();
    return table;
}

QStringList FernquillAIKB::otherProductNames() { return {QStringLiteral("Tidewell")}; }

}  // namespace vantle
