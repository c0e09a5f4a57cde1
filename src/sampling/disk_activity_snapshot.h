#pragma once

namespace vantle {

// The disk activity monitor's readings at one moment (its history aside: it
// follows the UI's visibility): read and write throughput of the whole disks
// in MB (2^20 bytes) per second, never unknown. Starts as the monitor's
// readings before its first rates.
struct DiskActivitySnapshot {
    double readMBps = 0;
    double writeMBps = 0;

    bool operator==(const DiskActivitySnapshot&) const = default;
};

}  // namespace vantle
