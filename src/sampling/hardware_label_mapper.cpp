/*
 * Maps identifiers to display text by trying exact names first, then prefixes, and finally a label
 * that contains the identifier itself, so unknown hardware stays recognisable. The order of the
 * tests matters, since several prefixes also cover names that have their own label.
 */
#include "sampling/hardware_label_mapper.h"

#include <QStringList>

namespace vantle {

namespace {

// Linux's own names after the macOS ones: predictable names (enp3s0, eno1,
// ens33, enx…, enP…) and the classic ones.
bool isLinuxEthernet(const QString& name) {
    if (name.startsWith(QLatin1String("eth"))) return true;
    // The length test also keeps name[2] in range.
    if (name.size() < 4 || !name.startsWith(QLatin1String("en"))) return false;
    // The third character decides, and its case counts: enp3s0 and enP2p1s0 match, while en10 does
    // not.
    return QStringLiteral("posxP").contains(name[2]);
}

}  // namespace

QString HardwareLabelMapper::interfaceLabel(const QString& name) {
    // The exact names must come before the prefix tests below, or en0 would end as "Network
    // (en0)".
    if (name == QLatin1String("en0")) return QStringLiteral("Wi-Fi");
    if (name == QLatin1String("en1")) return QStringLiteral("Ethernet");
    if (name == QLatin1String("en2") || name == QLatin1String("en3")) return QStringLiteral("Thunderbolt");
    if (name == QLatin1String("bridge0")) return QStringLiteral("Internet Sharing");
    if (name == QLatin1String("awdl0")) return QStringLiteral("AirDrop / Wi-Fi Direct");
    if (name == QLatin1String("lo0") || name == QLatin1String("lo")) return QStringLiteral("Loopback");
    if (name.startsWith(QLatin1String("wl"))) return QStringLiteral("Wi-Fi");
    if (isLinuxEthernet(name)) return QStringLiteral("Ethernet");
    // bridge0 was answered above, so this takes names such as br0, bridge1 and virbr0.
    if (name.startsWith(QLatin1String("br")) || name.startsWith(QLatin1String("virbr")))
        return QStringLiteral("Bridge");
    // Reached by names the Ethernet test refused: en4 becomes "Network (en4)".
    if (name.startsWith(QLatin1String("en"))) return "Network (" + name + ")";
    return name;
}

HardwareLabelMapper::SensorLabel HardwareLabelMapper::sensorLabel(const QString& key) {
    struct Row {
        const char* key;
        const char* name;
        const char* description;
    };
    static constexpr Row table[] = {
        {"Tp09", "CPU Proximity", "Heat near the processor package"},
        {"Tp0T", "CPU Die", "Core-adjacent temperature"},
        {"Tp01", "Performance Cluster", "P-core region"},
        {"Tp05", "Efficiency Cluster", "E-core region"},
        {"Te05", "Efficiency Die", "Low-power core heat"},
        {"Te0L", "Logic Board", "Board-level sensor"},
        {"TC0P", "CPU Package", "Overall CPU temperature"},
        {"TC0D", "CPU Diode", "On-die sensor"},
        {"TCPU", "CPU", "Processor temperature"},
    };
    // The table goes before the prefixes: Tp09 gives "CPU Proximity", while Tp0a, which has no
    // row, falls through to "CPU Sensor Tp0a". Matching respects case, so TP09 ends as "Sensor
    // TP09".
    for (const Row& row : table) {
        if (key == QLatin1String(row.key)) return {QString::fromLatin1(row.name), QString::fromLatin1(row.description)};
    }
    if (key.startsWith(QLatin1String("Tp"))) return {"CPU Sensor " + key, QStringLiteral("SMC temperature key")};
    if (key.startsWith(QLatin1String("Te")))
        return {"Efficiency Sensor " + key, QStringLiteral("Efficiency cluster sensor")};
    if (key.startsWith(QLatin1String("TC"))) return {"Thermal " + key, QStringLiteral("Thermal controller reading")};
    return {"Sensor " + key, QStringLiteral("System Management Controller key")};
}

// Several keys share one fan's label; a key that is not listed is shown itself, as in "Fan F3Ac".
QString HardwareLabelMapper::fanLabel(const QString& key) {
    static const QStringList first = {"F0Ac", "F0Mn", "F0Md"};
    static const QStringList second = {"F1Ac", "F1Mn", "F1Md"};
    if (first.contains(key)) return QStringLiteral("Fan 1");
    if (second.contains(key)) return QStringLiteral("Fan 2");
    if (key == QLatin1String("F2Ac")) return QStringLiteral("Fan 3");
    return "Fan " + key;
}

QString HardwareLabelMapper::coreLabel(bool isEfficiencyCore, int index) {
    // The index counts from zero and the label from one: an efficiency core at index 0 is E1, a
    // performance core at index 3 is P4.
    return (isEfficiencyCore ? QStringLiteral("E") : QStringLiteral("P")) + QString::number(index + 1);
}

}  // namespace vantle
