#pragma once

#include "platform/proc_file_set.h"

#include <QString>
#include <QVariantMap>

#include <string_view>
#include <vector>

namespace vantle::platform {

// How busy each graphics card is, where its driver says so
// (/sys/class/drm/cardN/device/gpu_busy_percent, amdgpu). Each card comes as a
// statistics dictionary with one "Device Utilization %" number; a card whose
// file holds no number gives an empty dictionary.
class GpuBusyReader {
public:
    explicit GpuBusyReader(const QString& root = "/");
    std::vector<QVariantMap> read();
    // "card0", not a connector ("card0-DP-1") or render node.
    static bool isCard(std::string_view name);

private:
    ProcFileSet m_busy;
};

}  // namespace vantle::platform
