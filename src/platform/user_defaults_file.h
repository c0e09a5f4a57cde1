#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace vantle::platform {

// The file behind the user defaults, read as a hostile home may hand it over:
// a link to a device, a FIFO, a huge or unreadable file, a mount that hangs.
// Only a regular file of a sane size is read, and never by a call that blocks.
class UserDefaultsFile {
public:
    UserDefaultsFile() = delete;

    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kReadTimeoutMs = 3000;

    struct Contents {
        enum class State {
            absent,
            read,
            unusable,      // there, but not settings we can read: set it aside
            notAnswering,  // the read did not come back: leave the path alone
            refused,       // in a folder others could have written: neither read nor written
        };
        State state = State::absent;
        QJsonObject values;
        // Why the file cannot be used, as the end of a sentence about it.
        QString problem;
    };
    static Contents read(const QString& path);

    struct SetAside {
        QString path;   // where the file went; empty when it stayed
        QString error;  // why it stayed
    };
    // Moves the file to a name beside it that nothing has yet, never over another file.
    static SetAside setAside(const QString& path);

    // One entry a line, each value compact: a deeply nested value takes no
    // more room than it did in the file it came from.
    static QByteArray encode(const QJsonObject& values);
};

}  // namespace vantle::platform
