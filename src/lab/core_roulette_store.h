#pragma once

#include "sampling/core_info.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <optional>

namespace vantle {

// Spins for the busiest logical core of the moment. Main thread.
class CoreRouletteStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<int> selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool spinning READ spinning NOTIFY spinningChanged)
public:
    static constexpr std::chrono::milliseconds kSpinTime{350};

    static CoreRouletteStore& shared();
    CoreRouletteStore() = default;

    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    bool spinning() const { return m_spinning; }

    // Over the CPU monitor's cores.
    void spin();
    // Lands on the first core of the highest load; an empty list does nothing.
    void spin(const QList<CoreInfo>& cores);

Q_SIGNALS:
    void selectedIndexChanged();
    void spinningChanged();

private:
    void setSpinning(bool spinning);

    std::optional<int> m_selectedIndex;
    bool m_spinning = false;
};

}  // namespace vantle
