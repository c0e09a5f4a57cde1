/*
 * Finds the sensor files under a sysfs root and pairs each usable one with a four-character key, a
 * data type and a divisor. discover() tries the applesmc folder first, whose label files already
 * hold keys; only when that yields nothing does it walk the hwmon chips and then the thermal
 * zones. For those, temperatureSlot() or familyOf() picks a key family and KeyAllocator picks a
 * free index in it. Zones must come after the chips, because they are skipped for families the
 * chips have filled. Sensor values are not read here, only names, labels and types.
 */
#include "platform/smc_key_map.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

#include <dirent.h>

namespace vantle::platform {

namespace {

// The index character of a key family: 0-9, then A-Z, then a-z.
const QString kIndexDigits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
const QString kTemperatureType = QStringLiteral("flt ");
const QString kFanType = QStringLiteral("fpe2");

// A blank file counts as missing, so callers have one failure case to handle. The 256-byte limit
// bounds what an oversized file can cost.
std::optional<QString> readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(file.read(256)).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The entries of `dir` named `<prefix>N<suffix>` (N a number) that are
// directories or, with `wantDirectories` false, anything else; with their N,
// ascending (temp2 before temp10). Read with readdir: a chip may have
// thousands of files, and Qt's filtered listing compiles a pattern each time.
std::vector<std::pair<int, QString>> numberedEntries(const QString& dir, QStringView prefix, QStringView suffix,
                                                     bool wantDirectories) {
    std::vector<std::pair<int, QString>> found;
    DIR* stream = ::opendir(QFile::encodeName(dir).constData());
    if (stream == nullptr) return found;
    while (const dirent* entry = ::readdir(stream)) {
        const QString name = QFile::decodeName(entry->d_name);
        // The length test demands at least one character between prefix and suffix, which also
        // keeps the slice length below positive.
        if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
            continue;
        bool ok = false;
        // For temp10_input the slice is 12 - 4 - 6 = 2 characters, "10"; for temp1_crit_input it
        // is "1_crit", which does not parse and is skipped.
        const int n = QStringView(name).sliced(prefix.size(), name.size() - prefix.size() - suffix.size()).toInt(&ok);
        if (!ok) continue;
        // Links (every /sys/class entry) and unknown types are asked where they lead.
        const bool isDirectory = entry->d_type == DT_DIR || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
                                                             QFileInfo(dir + "/" + name).isDir());
        if (isDirectory == wantDirectories) found.emplace_back(n, name);
    }
    ::closedir(stream);
    std::sort(found.begin(), found.end());
    return found;
}

// The N of every `<prefix>N<suffix>` file in `dir`, ascending.
std::vector<int> numberedFiles(const QString& dir, const QString& prefix, const QString& suffix) {
    std::vector<int> numbers;
    for (const auto& [n, name] : numberedEntries(dir, prefix, suffix, false)) {
        // toInt accepts a sign, so temp-1_input arrives as -1 and is dropped here.
        if (n >= 0) numbers.push_back(n);
    }
    return numbers;
}

std::vector<QString> numberedDirs(const QString& dir, const QString& prefix) {
    std::vector<QString> dirs;
    for (const auto& [n, name] : numberedEntries(dir, prefix, {}, true)) dirs.push_back(dir + "/" + name);
    return dirs;
}

bool isKeyText(const QString& text) {
    return text.size() == 4 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 126; });
}

// A key family is a pattern with "?" where the index character goes.
struct Slot {
    QString pattern;
    // Position in kIndexDigits where the search starts: 10 means "A".
    int preferred = 0;
};

// Keeps temperature keys unique within one discovery pass: take() claims a ready-made key,
// allocate() finds one in a family.
class KeyAllocator {
public:
    // The first free key of the family at or after the preferred index.
    std::optional<QString> allocate(const Slot& slot) {
        // The search goes upward without wrapping: a second sensor that prefers 0 gets 1, and a
        // preference of 62 or more finds nothing. Negative preferences start at 0.
        for (int i = std::max(slot.preferred, 0); i < kIndexDigits.size(); ++i) {
            QString key = slot.pattern;
            // "G" is index 16, so when 0 to 15 of TC?C are taken, the next core gets TCHC.
            key.replace('?', kIndexDigits[i]);
            // "TCGC" is a GPU reading that the CPU passes leave out; never make one up.
            if (key == QLatin1String("TCGC") || m_taken.contains(key)) continue;
            m_taken.insert(key);
            return key;
        }
        return std::nullopt;
    }
    std::optional<QString> take(const QString& key) {
        if (m_taken.contains(key)) return std::nullopt;
        m_taken.insert(key);
        return key;
    }

private:
    QSet<QString> m_taken;
};

// Thermal zones and hwmon chips the driver table does not know.
Slot familyOf(const QString& name) {
    const QString lower = name.toLower();
    if (lower == QLatin1String("x86_pkg_temp")) return {"TC?P"};
    if (lower.contains(QLatin1String("cpu"))) return {"TC?C"};
    if (lower == QLatin1String("acpitz")) return {"TA?P"};
    if (lower.startsWith(QLatin1String("iwlwifi"))) return {"TW?P"};
    if (lower.contains(QLatin1String("gpu"))) return {"TG?D"};
    if (lower.contains(QLatin1String("nvme"))) return {"TH?x"};
    return {"Ts?S"};
}

struct HwmonChip {
    QString name;  // lower case
    QString dir;   // where its sensor files are
};

// An empty result leaves the sensor out on purpose, as for an unlisted label of a known chip. A
// chip that no branch names still gets a family from familyOf().
std::optional<Slot> temperatureSlot(const HwmonChip& chip, int n, const QString& label, bool hasTdie, int gpuIndex) {
    const QString& name = chip.name;
    if (name == QLatin1String("coretemp")) {
        if (label.startsWith(QLatin1String("Package id "))) {
            bool ok = false;
            // "Package id " is 11 characters long, so "Package id 1" gives 1 and prefers TC1P.
            const int package = label.mid(11).toInt(&ok);
            return Slot{"TC?P", ok ? package : 0};
        }
        // The number in the label is not used, so gaps close up: Core 0, Core 4 and Core 8 become
        // TC0C, TC1C and TC2C in file order.
        if (label.startsWith(QLatin1String("Core "))) return Slot{"TC?C"};
        return std::nullopt;
    }
    if (name == QLatin1String("k10temp")) {
        if (label == QLatin1String("Tdie")) return Slot{"TC?D"};
        // Tctl runs above the die on some parts (a fan-control offset): only without Tdie.
        if (label == QLatin1String("Tctl")) return hasTdie ? std::nullopt : std::optional<Slot>(Slot{"TC?D"});
        if (label.startsWith(QLatin1String("Tccd"))) {
            bool ok = false;
            // Tccd labels count from 1 and keys from 0: "Tccd3" gives 3, then index 2, so TC2C.
            const int ccd = label.mid(4).toInt(&ok);
            return Slot{"TC?C", ok ? ccd - 1 : 0};
        }
        return std::nullopt;
    }
    if (name == QLatin1String("amdgpu") || name == QLatin1String("radeon") || name == QLatin1String("nouveau")) {
        // Junction and edge share gpuIndex, so both readings of the second GPU prefer index 1:
        // TG1H and TG1D.
        if (label == QLatin1String("junction")) return Slot{"TG?H", gpuIndex};
        if (label == QLatin1String("edge") || (label.isEmpty() && n == 1)) return Slot{"TG?D", gpuIndex};
        return std::nullopt;
    }
    if (name == QLatin1String("nvme")) {
        if (label == QLatin1String("Composite") || (label.isEmpty() && n == 1)) return Slot{"TH?x"};
        return std::nullopt;
    }
    if (name == QLatin1String("drivetemp")) return n == 1 ? std::optional<Slot>(Slot{"TH?x"}) : std::nullopt;
    if (name == QLatin1String("acpitz")) return Slot{"TA?P"};
    if (name.startsWith(QLatin1String("iwlwifi"))) return Slot{"TW?P"};
    if (name == QLatin1String("jc42") || name == QLatin1String("spd5118")) return Slot{"TM?P"};
    return familyOf(name);
}

// Must list the same names as the GPU branch of temperatureSlot(); a chip missing here would get
// index 0 and could lose the match between its edge and junction keys.
bool isGpuChip(const QString& name) {
    return name == QLatin1String("amdgpu") || name == QLatin1String("radeon") || name == QLatin1String("nouveau");
}

std::vector<SmcKeyMap::Source> appleSmcKeys(const QString& root) {
    std::vector<SmcKeyMap::Source> sources;
    const QString dir = root + "/sys/devices/platform/applesmc.768";
    KeyAllocator keys;
    for (const int n : numberedFiles(dir, "temp", "_label")) {
        const auto label = readText(QString("%1/temp%2_label").arg(dir).arg(n));
        const QString input = QString("%1/temp%2_input").arg(dir).arg(n);
        if (!label || !isKeyText(*label) || !QFileInfo::exists(input)) continue;
        // On a duplicate label the lowest-numbered file wins. The files hold thousandths of a
        // degree: 45000 / 1000 = 45 °C.
        if (keys.take(*label)) sources.push_back({*label, "sp78", input, 1000});
    }
    // The driver counts fans from 1; the keys from 0.
    for (const int n : numberedFiles(dir, "fan", "_input")) {
        // fan1 becomes F0Ac and fan62 becomes FzAc; beyond that no index character is left.
        if (n < 1 || n > kIndexDigits.size()) continue;
        const QChar index = kIndexDigits[n - 1];
        for (const auto& [file, suffix] : {std::pair{"input", "Ac"}, {"min", "Mn"}, {"max", "Mx"}}) {
            const QString path = QString("%1/fan%2_%3").arg(dir).arg(n).arg(file);
            if (QFileInfo::exists(path))
                sources.push_back({QString("F%1%2").arg(index).arg(suffix), kFanType, path, 1});
        }
    }
    return sources;
}

std::vector<SmcKeyMap::Source> hwmonKeys(const QString& root) {
    std::vector<SmcKeyMap::Source> sources;
    KeyAllocator keys;
    QSet<QString> filledFamilies;
    int gpuCount = 0;
    int fanCount = 0;
    // One budget shared by temperature inputs, fans and zones over all chips, so splitting a huge
    // tree into many chips does not raise the limit.
    int inputsLeft = SmcKeyMap::kMostInputs;
    for (const QString& dir : numberedDirs(root + "/sys/class/hwmon", "hwmon")) {
        if (inputsLeft <= 0) break;
        // Older drivers keep name and sensors on the parent device.
        HwmonChip chip{QString(), dir};
        if (const auto name = readText(dir + "/name")) {
            chip.name = name->toLower();
        } else if (const auto parentName = readText(dir + "/device/name")) {
            chip = {parentName->toLower(), dir + "/device"};
        } else {
            continue;  // no telling what it measures
        }
        std::vector<int> temps = numberedFiles(chip.dir, "temp", "_input");
        // Keeps the lowest-numbered inputs: with 96 left and 200 found, temp files past the 96th
        // are ignored before their labels are read.
        if (std::cmp_greater(temps.size(), inputsLeft)) temps.resize(inputsLeft);
        inputsLeft -= static_cast<int>(temps.size());
        std::vector<QString> labels;
        // All labels are read before any slot is chosen, because Tctl may precede Tdie in file
        // order and must already know that Tdie exists. labels[i] belongs to temps[i].
        bool hasTdie = false;
        for (const int n : temps) {
            labels.push_back(readText(QString("%1/temp%2_label").arg(chip.dir).arg(n)).value_or(QString()));
            hasTdie = hasTdie || labels.back() == QLatin1String("Tdie");
        }
        // Counted per chip, even if the chip ends up with no key, so later GPUs keep their own
        // index.
        const int gpuIndex = isGpuChip(chip.name) ? gpuCount++ : 0;
        for (size_t i = 0; i < temps.size(); ++i) {
            const auto slot = temperatureSlot(chip, temps[i], labels[i], hasTdie, gpuIndex);
            if (!slot) continue;
            const auto key = keys.allocate(*slot);
            if (!key) continue;
            // Marked only once a key was really given, so a chip whose sensors are all left out
            // does not block a thermal zone of that family.
            filledFamilies.insert(slot->pattern);
            sources.push_back({*key, kTemperatureType, QString("%1/temp%2_input").arg(chip.dir).arg(temps[i]), 1000});
        }
        for (const int n : numberedFiles(chip.dir, "fan", "_input")) {
            // The decrement can leave -1, which the later "<= 0" tests also read as spent.
            if (fanCount >= kIndexDigits.size() || inputsLeft-- <= 0) break;
            // Fans are numbered across chips: two fans on one chip and one on the next become F0,
            // F1 and F2, whatever their file numbers.
            const QChar index = kIndexDigits[fanCount++];
            for (const auto& [file, suffix] : {std::pair{"input", "Ac"}, {"min", "Mn"}, {"max", "Mx"}}) {
                const QString path = QString("%1/fan%2_%3").arg(chip.dir).arg(n).arg(file);
                if (QFileInfo::exists(path))
                    sources.push_back({QString("F%1%2").arg(index).arg(suffix), kFanType, path, 1});
            }
        }
    }
    for (const QString& dir : numberedDirs(root + "/sys/class/thermal", "thermal_zone")) {
        if (inputsLeft-- <= 0) break;
        const auto type = readText(dir + "/type");
        if (!type || !QFileInfo::exists(dir + "/temp")) continue;
        const Slot slot = familyOf(*type);
        // Zones do not mark families themselves, so two acpitz zones with no such chip both get
        // keys, TA0P and TA1P.
        if (filledFamilies.contains(slot.pattern)) continue;
        if (const auto key = keys.allocate(slot)) sources.push_back({*key, kTemperatureType, dir + "/temp", 1000});
    }
    return sources;
}

}  // namespace

std::vector<SmcKeyMap::Source> SmcKeyMap::discover(const QString& root) {
    // The two sources are not mixed: a single applesmc key is enough to leave hwmon and the zones
    // out.
    std::vector<Source> sources = appleSmcKeys(root);
    if (!sources.empty()) return sources;
    return hwmonKeys(root);
}

// Gives entries such as "hwmon/hwmon0", in a fixed order so that two lists can be compared
// directly. A missing folder adds nothing.
QStringList SmcKeyMap::sensorFolders(const QString& root) {
    const auto filter = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    QStringList entries;
    for (const QString& folder : {QStringLiteral("hwmon"), QStringLiteral("thermal")}) {
        for (const QString& name : QDir(root + "/sys/class/" + folder).entryList(filter, QDir::Name))
            entries << folder + "/" + name;
    }
    return entries;
}

}  // namespace vantle::platform
