#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// Which detail popup of the Monitor tab is open; the root view holds one or none.
enum class StatDetailKind { clock, temperature, cores, memory, storage, battery, cpuPower };

// Also the kind's identity.
QString rawValue(StatDetailKind kind);
std::optional<StatDetailKind> statDetailKindFromRawValue(const QString& raw);
QList<StatDetailKind> allStatDetailKinds();

}  // namespace vantle
