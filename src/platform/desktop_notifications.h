#pragma once

#include <QString>

namespace vantle::platform {

// Banners through the desktop's notification server
// (org.freedesktop.Notifications.Notify on the session bus).
class DesktopNotifications {
public:
    struct Banner {
        QString title;
        QString body;
        // Ours, carried in the "x-vantle-request-id" hint. Every banner is a
        // new notification; none replaces an earlier one.
        QString requestIdentifier;
    };

    // Hands the banner to the server `delayMs` after the call, with the
    // default sound, and does not wait for its answer: a missing server or a
    // refusal drops the banner quietly. Main thread.
    static void show(const Banner& banner, int delayMs);
};

}  // namespace vantle::platform
