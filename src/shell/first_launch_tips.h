#pragma once

namespace vantle {

// The one-time writers of defaults around the first-launch tips. Main thread.
namespace FirstLaunchTips {

// Gives the menu bar the laptop preset when no slot list is stored at all (an
// empty stored list counts as stored).
void seedMenuBarDefaults();
// Switches the Monitor tab to the legacy style once per settings domain.
void applyLegacyUIStyleDefault();
// Seeds the menu bar, then records that the tips were seen.
void markSeen();
bool wereSeen();

}  // namespace FirstLaunchTips

}  // namespace vantle
