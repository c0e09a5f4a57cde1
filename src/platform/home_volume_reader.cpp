/*
 * Measures the volume that holds a folder and finds a name to show for it. The sizes are asked of
 * the kernel on each read, while the name is worked out from mountinfo and the by-label links and
 * kept until the folder's device changes. The name search picks the mount in effect for the
 * folder, then a label link that leads to that mount's device, and falls back on the mount point.
 */
#include "platform/home_volume_reader.h"

#include "platform/proc_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace vantle::platform {

namespace {

// mountinfo escapes blanks as octal (\040), udev's labels as hex (\x20).
QString unescape(std::string_view text) {
    // Bytes are gathered first and decoded at the end, as one UTF-8 character may be spread over
    // several escapes. Both forms are four characters long, hence the step of 3 plus the loop's
    // own; a backslash that starts neither is copied as it stands.
    QByteArray out;
    for (size_t i = 0; i < text.size(); ++i) {
        bool ok = false;
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            const int value = QByteArray(text.data() + i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        if (text[i] == '\\' && i + 3 < text.size()) {
            const int value = QByteArray(text.data() + i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(text[i]);
    }
    return QString::fromUtf8(out);
}

// Takes the next blank-separated word off the front of `rest`. Once nothing is left it gives empty
// words, so a line that is too short ends in an empty mount point.
std::string_view field(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const size_t end = rest.find(' ');
    std::string_view value = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    return value;
}

// The added slash keeps a mount at /home from claiming /home2/x.
bool isUnder(const QString& path, const QString& mountPoint) {
    if (mountPoint == "/") return true;
    return path == mountPoint || path.startsWith(mountPoint + "/");
}

}  // namespace

int VolumeSpace::usedPercent() const {
    // In 128 bits: a hundred times a volume's bytes passes 2^64 at 184 PB.
    const unsigned __int128 used = usedBytes();
    // With 100 bytes in total, 10 free and 5 available, 90 are used and 95 fillable: 9000 / 95
    // leaves a remainder, so 94 becomes 95.
    const unsigned __int128 fillable = used + availableBytes;
    if (fillable == 0) return 0;
    const unsigned __int128 hundredfold = used * 100;
    return static_cast<int>(hundredfold / fillable + (hundredfold % fillable != 0 ? 1 : 0));
}

HomeVolumeReader::HomeVolumeReader(const QString& root) : m_root(root) {}

std::optional<VolumeSpace> HomeVolumeReader::read(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct statvfs fs {};
    struct stat st {};
    if (::statvfs(path.constData(), &fs) != 0 || ::stat(path.constData(), &st) != 0) return std::nullopt;
    VolumeSpace space;
    space.totalBytes = static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize;
    space.freeBytes = static_cast<std::uint64_t>(fs.f_bfree) * fs.f_frsize;
    space.availableBytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    // An empty name is a valid result, so a flag and not the name tells whether the look-up was
    // done.
    if (!m_hasName || m_namedDevice != st.st_dev) {
        ProcFile mountinfo(m_root + "/proc/self/mountinfo");
        // mountinfo lists real paths, so links in the folder's path are resolved before the two
        // are compared.
        m_name = volumeName(mountinfo.read(), QFileInfo(folder).canonicalFilePath(), m_root);
        m_namedDevice = st.st_dev;
        m_hasName = true;
    }
    space.name = m_name;
    return space;
}

QString HomeVolumeReader::volumeName(std::string_view mountinfoText, const QString& folder, const QString& root) {
    QString bestMount;
    QString bestSource;
    std::string_view rest = mountinfoText;
    while (!rest.empty()) {
        std::string_view line = text::nextLine(rest);
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        std::string_view cursor = line;
        for (int i = 0; i < 4; ++i) field(cursor);
        const QString mountPoint = unescape(field(cursor));
        // The number of optional fields varies, so the source is counted from the separator and
        // not from the line's start.
        const size_t dash = line.find(" - ");
        if (mountPoint.isEmpty() || dash == std::string_view::npos) continue;
        std::string_view tail = line.substr(dash + 3);
        field(tail);  // file-system type
        const QString source = unescape(field(tail));
        // The last mount of the longest matching point is the one in effect.
        if (isUnder(folder, mountPoint) && mountPoint.size() >= bestMount.size()) {
            bestMount = mountPoint;
            bestSource = source;
        }
    }
    if (bestMount.isEmpty()) return {};

    // The label links are relative, so the device must be looked up under the same root.
    const QDir labels(root + "/dev/disk/by-label");
    // Sources that are no path, such as "tmpfs", have no device to look for.
    const QString device = bestSource.startsWith('/') ? QFileInfo(root + bestSource).canonicalFilePath() : QString();
    if (!device.isEmpty()) {
        // The links lead to block devices, which QDir lists only with the System filter.
        for (const QFileInfo& link : labels.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (link.canonicalFilePath() == device) return unescape(link.fileName().toStdString());
        }
    }
    if (bestMount == "/") return {};
    return bestMount.section('/', -1);
}

}  // namespace vantle::platform
