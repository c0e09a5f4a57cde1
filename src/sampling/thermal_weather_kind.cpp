/*
 * Ties each weather step to its stored text and to what is displayed for it. Stored text goes
 * through kKinds in both directions, while title, symbol and glyph come from kInfo by position. A
 * new step therefore needs an entry in both tables.
 */
#include "sampling/thermal_weather_kind.h"

#include "foundation/raw_value_cases.h"

namespace vantle {
namespace {

using Kind = ThermalWeatherKind;

// These strings are stored and exported, so changing one makes values saved earlier unreadable as
// that kind.
constexpr RawValueCases<Kind, 5> kKinds{{{Kind::clear, "clear"},
                                         {Kind::breezy, "breezy"},
                                         {Kind::humid, "humid"},
                                         {Kind::heatwave, "heatwave"},
                                         {Kind::storm, "storm"}}};

struct KindInfo {
    const char* title;
    const char* symbol;
    const char16_t* glyph;
};

// Entries follow the enum's declaration order: humid has value 2 and reads the third entry.
constexpr KindInfo kInfo[] = {
    {"Clear", "sun.min", u"○"},    {"Breezy", "wind", u"◔"},
    {"Humid", "humidity", u"◑"},   {"Heatwave", "thermometer.sun", u"◕"},
    {"Storm", "cloud.bolt", u"●"},
};

// No range check: the kind has to be one of the declared five.
const KindInfo& info(Kind kind) { return kInfo[static_cast<int>(kind)]; }

}  // namespace

QString rawValue(ThermalWeatherKind kind) { return rawValueOf(kKinds, kind); }

std::optional<ThermalWeatherKind> thermalWeatherKindFromRawValue(const QString& raw) {
    return caseForRawValue(kKinds, raw);
}

QList<ThermalWeatherKind> allThermalWeatherKinds() { return allCasesOf(kKinds); }

QString title(ThermalWeatherKind kind) { return QString::fromLatin1(info(kind).title); }

QString symbolName(ThermalWeatherKind kind) { return QString::fromLatin1(info(kind).symbol); }

QStringView glyph(ThermalWeatherKind kind) { return QStringView(info(kind).glyph); }

}  // namespace vantle
