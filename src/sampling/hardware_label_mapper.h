#pragma once

#include <QString>

namespace vantle {

// The names the UI shows for terse hardware identifiers: network interfaces,
// SMC temperature and fan keys, core positions. Pure; an answer for every input.
class HardwareLabelMapper {
public:
    struct SensorLabel {
        QString name;
        QString description;
        friend bool operator==(const SensorLabel&, const SensorLabel&) = default;
    };

    HardwareLabelMapper() = delete;
    static QString interfaceLabel(const QString& interfaceName);
    static SensorLabel sensorLabel(const QString& key);
    static QString fanLabel(const QString& key);
    static QString coreLabel(bool isEfficiencyCore, int index);
};

}  // namespace vantle
