#pragma once

#include "platform/proc_file.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace vantle::platform {

// Cumulative byte counters of one network interface (64-bit on Linux).
struct InterfaceCounters {
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;
};

// /sys/class/net/IF/statistics/{rx,tx}_bytes. The two files stay open while
// the same interface is read again, so a pass costs two preads.
class InterfaceCountersReader {
public:
    explicit InterfaceCountersReader(const QString& root = "/");
    // None when the interface is gone or its counters cannot be read.
    std::optional<InterfaceCounters> read(const QString& interfaceName);

private:
    struct Files {
        Files(const QString& root, const QString& interfaceName);
        std::optional<InterfaceCounters> read();
        ProcFile received;
        ProcFile sent;
    };
    QString m_root;
    QString m_interfaceName;
    std::unique_ptr<Files> m_files;
};

}  // namespace vantle::platform
