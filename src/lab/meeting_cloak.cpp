/*
 * Decides from the names of running processes whether a meeting is on, and tells the status item
 * to redraw. start() sets up the timer, scan() fetches the names, scanNames() judges them, and
 * publish() updates the two properties. The stored switch is read again at each stage, so turning
 * it off takes effect without a restart.
 */
#include "lab/meeting_cloak.h"

#include "foundation/visible_text.h"
#include "lab/process_name_snapshot.h"
#include "lab/repeating_timer.h"
#include "platform/notification_center.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"

namespace vantle {

MeetingCloak& MeetingCloak::shared() {
    static MeetingCloak* instance = new MeetingCloak;
    return *instance;
}

bool MeetingCloak::isEnabled() { return SettingsKeys::meetingCloak.value(); }

const QSet<QString>& MeetingCloak::names() {
    // "FaceTime" is the one entry without any of the words findMeeting() searches for, so it is
    // found through this set alone. Exact matches are case-sensitive.
    static const QSet<QString> names{"zoom.us",    "Zoom",  "ZoomOpener", "Microsoft Teams",      "Teams",
                                     "MSTeams",    "Webex", "webex",      "Cisco Webex Meetings", "FaceTime",
                                     "us.zoom.xos"};
    return names;
}

std::optional<QString> MeetingCloak::findMeeting(const std::optional<QStringList>& processNames) {
    // An unreadable table counts as no meeting, so one failed read also clears an earlier match.
    if (!processNames) return std::nullopt;
    const QSet<QString>& known = names();
    for (const QString& name : *processNames) {
        const QString shortName = ProcessNameSnapshot::shortName(name).toString();
        const QString lower = shortName.toLower();
        // "teams-for-linux" matches by its part, while "Teams Helper" does not: it contains
        // "helper" and is not in the set. The helper exception covers Teams alone; "Zoom Helper"
        // still counts.
        if (known.contains(shortName) || known.contains(name) || lower.contains(QLatin1String("zoom")) ||
            lower.contains(QLatin1String("webex")) ||
            (lower.contains(QLatin1String("teams")) && !lower.contains(QLatin1String("helper")))) {
            // Matched by a part: the rest is whatever the process was named.
            return VisibleText::name(shortName);
        }
    }
    return std::nullopt;
}

bool MeetingCloak::shouldCloak() const { return isEnabled() && m_isMeetingActive; }

void MeetingCloak::start() {
    // Removed first because applyPreference() calls start() on each flip; otherwise a second timer
    // would run beside the first, or one would go on after switching off.
    delete m_timer;
    m_timer = nullptr;
    if (!isEnabled()) {
        publish(false, QString());
        return;
    }
    m_timer = startRepeatingTimer(this, kScanInterval, &MeetingCloak::scan);
    scan();
}

void MeetingCloak::scan() {
    // Read only while the switch is on: the shared snapshot costs a walk of the table.
    if (!isEnabled()) {
        scanNames(std::nullopt);
        return;
    }
    ProcessNameSnapshot::shared().withNames(this,
                                            [this](const std::optional<QStringList>& names) { scanNames(names); });
}

void MeetingCloak::scanNames(const std::optional<QStringList>& processNames) {
    // Tested here as well as in scan(), so names handed in while the switch is off cannot mark a
    // meeting. This branch posts nothing; applyPreference() posts its own notification.
    if (!isEnabled()) {
        publish(false, QString());
        return;
    }
    const std::optional<QString> meeting = findMeeting(processNames);
    publish(meeting.has_value(), meeting.value_or(QString()));
    platform::NotificationCenter::shared().post(kMenuBarModeChanged);
}

void MeetingCloak::applyPreference() {
    start();
    platform::NotificationCenter::shared().post(kMenuBarModeChanged);
}

void MeetingCloak::publish(bool active, const QString& app) {
    // The flag changes and signals before the name does, so a slot on isMeetingActiveChanged still
    // reads the previous matchedApp.
    if (m_isMeetingActive != active) {
        m_isMeetingActive = active;
        Q_EMIT isMeetingActiveChanged();
    }
    if (m_matchedApp != app) {
        m_matchedApp = app;
        Q_EMIT matchedAppChanged();
    }
}

}  // namespace vantle
