#include "tools/stress_duel_service.h"

namespace vantle {

StressDuelService& StressDuelService::shared() {
    static StressDuelService* instance = new StressDuelService;
    return *instance;
}

void StressDuelService::reset() {
    m_roomCode.clear();
    Q_EMIT roomCodeChanged();
    m_status = QStringLiteral("Idle");
    Q_EMIT statusChanged();
    m_results.clear();
    Q_EMIT resultsChanged();
}

}  // namespace vantle
