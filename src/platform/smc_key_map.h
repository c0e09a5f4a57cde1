#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace vantle::platform {

// Which sensor file stands behind which four-character SMC key.
//
// On Apple hardware the applesmc driver names its sensors by their real keys,
// and those pass through. Elsewhere the hwmon chips and thermal zones become
// the keys the temperature code asks for: coretemp "Package id N" → TCnP,
// "Core N" → TCnC; k10temp Tdie (else Tctl) → TC0D, Tccd N → TC(N-1)C; a
// GPU's edge → TGnD, junction → TGnH; an NVMe composite or drivetemp → THnx;
// acpitz → TAnP; iwlwifi → TWnP; memory-module sensors → TMnP; any other chip
// → TsnS (never taken for the CPU). A thermal zone adds keys only to a family
// no hwmon chip filled (the two often show the same sensor). Fans:
// fanN_input, fanN_min, fanN_max → FnAc, FnMn, FnMx.
class SmcKeyMap {
public:
    struct Source {
        QString key;       // four printable characters
        QString dataType;  // how the value is presented: "flt ", "sp78" or "fpe2"
        QString path;      // the sysfs file holding the value
        double divisor;    // file value / divisor = °C or RPM
        friend bool operator==(const Source&, const Source&) = default;
    };

    // The keys of the machine under `root`, in the order they were found;
    // empty when it offers no sensor at all.
    static std::vector<Source> discover(const QString& root);
    // Temperature and fan inputs and thermal zones one discovery looks at, in
    // all: far past a real machine's, whose key families hold 62 keys each,
    // while a hostile tree of 100,000 inputs would cost seconds each time.
    static constexpr int kMostInputs = 4096;

    // The entries of the hwmon and thermal class folders, sorted: a discovery
    // that found nothing finds nothing new until these change.
    static QStringList sensorFolders(const QString& root);
};

}  // namespace vantle::platform
