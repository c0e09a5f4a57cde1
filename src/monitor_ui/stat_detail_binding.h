#pragma once

#include "monitor_ui/stat_detail_kind.h"

#include <functional>
#include <optional>

namespace vantle {

// A two-way binding to the detail popup a root view holds open (none: no
// popup). The Monitor tab's styles read and write it; the root view owns it.
struct StatDetailBinding {
    std::function<std::optional<StatDetailKind>()> get;
    std::function<void(std::optional<StatDetailKind>)> set;

    // The tap rule of every style: asking for the kind already open closes
    // it, any other kind replaces what is open.
    void toggle(StatDetailKind kind) const { set(get() == kind ? std::nullopt : std::optional(kind)); }
};

}  // namespace vantle
