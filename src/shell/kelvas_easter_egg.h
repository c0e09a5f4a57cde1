#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

class QMessageBox;
class QObject;

namespace vantle {

// The hidden "about" alert: three quick clicks on the status item, five
// quick taps on a header's version label, or one tap on a header's live
// indicator reveal it. With Developer Mode on, closing it flashes another
// accent for a few seconds. Main thread only; nothing of it is stored.
class KElvasEasterEgg {
public:
    KElvasEasterEgg() = delete;

    using Clock = std::chrono::steady_clock;
    static constexpr auto kSeriesGap = std::chrono::milliseconds(1400);
    static constexpr int kTapsNeeded = 5;
    static constexpr int kClicksNeeded = 3;

    static inline const QString kTitle = QStringLiteral("You found it ✦");
    static inline const QString kPageAddress = QStringLiteral("https://vantle.app/");

    // Quick events in a row: a pause over the gap starts the count again.
    struct Series {
        Clock::time_point last = Clock::time_point::min();
        int count = 0;
        // Counts an event at `now`; true when it completes a series of `needed`,
        // which then starts afresh.
        bool add(Clock::time_point now, int needed);
    };

    // Views post their taps (foundation/easter_egg_request.h); the shell
    // hears them for as long as `context` lives.
    static void listen(QObject* context);

    static void registerTap();
    static void registerTap(Clock::time_point now);
    // True when this click revealed the alert (and so does nothing else).
    static bool registerStatusItemClick();
    static bool registerStatusItemClick(Clock::time_point now);
    // Shows the alert, or raises the one already shown.
    static void reveal();
    // The alert shown now, if any.
    static QMessageBox* shownAlert();

    static const QStringList& remarks();
    // Version, channel, `remark` and the page's address without its scheme.
    static QString alertText(const QString& remark);
    // The alert's buttons, in this order.
    enum class Choice { nice, openSite, copy };
    static QString choiceTitle(Choice choice);
    // What a button does with the alert's text.
    static void act(Choice choice, const QString& text);
    // Run when the alert has closed: a passing accent while Developer Mode is on.
    static void afterClose();
};

}  // namespace vantle
