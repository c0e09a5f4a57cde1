#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace vantle {

// The machine's heat and load in five steps; declaration order is the order
// of every list of all kinds.
enum class ThermalWeatherKind { clear, breezy, humid, heatwave, storm };

// The persisted and exported form.
QString rawValue(ThermalWeatherKind kind);
std::optional<ThermalWeatherKind> thermalWeatherKindFromRawValue(const QString& raw);
QList<ThermalWeatherKind> allThermalWeatherKinds();
// English only, never localised.
QString title(ThermalWeatherKind kind);
QString symbolName(ThermalWeatherKind kind);
// A circle filling up with the heat, for the status title. Static text: no allocation.
QStringView glyph(ThermalWeatherKind kind);

}  // namespace vantle
