/*
 * Turns each call into one post on the shared notification center, carrying only a name.
 */
#include "foundation/easter_egg_request.h"

#include "platform/notification_center.h"

namespace vantle {

void postEasterEggTap() { platform::NotificationCenter::shared().post(kEasterEggTap); }

void postEasterEggReveal() { platform::NotificationCenter::shared().post(kEasterEggReveal); }

}  // namespace vantle
