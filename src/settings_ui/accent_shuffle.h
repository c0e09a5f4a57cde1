#pragma once

#include "settings/accent_preset.h"

#include <optional>

namespace vantle {

// Another accent for a while (neither the one shown nor the user's own), the
// user's own back kRestoreMs later, whether or not the page that asked is
// still shown. The passing accent is shown, never stored, and the user's own
// choice meanwhile ends it. A shuffle while one is pending starts the wait anew.
class AccentShuffle {
public:
    AccentShuffle() = delete;

    static constexpr int kRestoreMs = 4000;

    static void shuffleAccent();
    // The user's accent, which shows again when the wait ends; none when no wait is on.
    static std::optional<AccentPreset> pendingRestore();
};

}  // namespace vantle
