#pragma once

#include "settings/accent_preset.h"

#include <optional>

namespace vantle {

// The Developer page's toy: another accent at once (neither the one shown nor
// the user's own), the user's own back kRestoreMs later, whether or not the
// page is still shown. A shuffle while one is pending keeps the user's accent
// to restore and starts the wait anew.
class AccentShuffle {
public:
    AccentShuffle() = delete;

    static constexpr int kRestoreMs = 4000;

    static void shuffleAccent();
    // The accent the pending restore brings back; none when none is pending.
    static std::optional<AccentPreset> pendingRestore();
};

}  // namespace vantle
