/*
 * Counts quick taps and clicks and shows one modal alert when a series is complete. Posted taps
 * and status item clicks keep separate counts but meet in reveal(), which raises an open alert
 * instead of building a second. The reveal notification skips the counting. When the alert
 * finishes, the shared pointer is cleared and afterClose() runs. The counters and the pointer are
 * unlocked globals, so all calls belong on one thread.
 */
#include "shell/kelvas_easter_egg.h"

#include "foundation/build_channel.h"
#include "foundation/easter_egg_request.h"
#include "platform/notification_center.h"
#include "platform/pasteboard.h"
#include "settings/developer_mode_store.h"
#include "settings_ui/accent_shuffle.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace vantle {
namespace {

KElvasEasterEgg::Series g_taps;
KElvasEasterEgg::Series g_clicks;
// A guarded pointer, so it also turns null if the alert is destroyed without finishing.
QPointer<QMessageBox> g_alert;

}  // namespace

// The gap is measured from the previous event, not from the first. With three needed, events at 0,
// 1000 and 2000 ms complete a series; events at 0, 1000 and 2500 ms leave the count at 1.
bool KElvasEasterEgg::Series::add(Clock::time_point now, int needed) {
    // The test for min() must come first: subtracting that value from a real time would overflow.
    if (last == Clock::time_point::min() || now - last > kSeriesGap) count = 0;
    last = now;
    if (++count < needed) return false;
    count = 0;
    return true;
}

void KElvasEasterEgg::listen(QObject* context) {
    // After the tap's own event: the alert does not open inside a view's press handling.
    platform::NotificationCenter::shared().addObserver(
        kEasterEggTap, context, [](const auto&) { QTimer::singleShot(0, [] { registerTap(); }); });
    platform::NotificationCenter::shared().addObserver(kEasterEggReveal, context,
                                                       [](const auto&) { QTimer::singleShot(0, [] { reveal(); }); });
}

void KElvasEasterEgg::registerTap() { registerTap(Clock::now()); }

void KElvasEasterEgg::registerTap(Clock::time_point now) {
    if (g_taps.add(now, kTapsNeeded)) reveal();
}

bool KElvasEasterEgg::registerStatusItemClick() { return registerStatusItemClick(Clock::now()); }

bool KElvasEasterEgg::registerStatusItemClick(Clock::time_point now) {
    if (!g_clicks.add(now, kClicksNeeded)) return false;
    reveal();
    return true;
}

const QStringList& KElvasEasterEgg::remarks() {
    static const QStringList lines{
        QStringLiteral("Local sensors. No account. No product telemetry."),
        QStringLiteral("Built for Macs that run warm and stay honest."),
        QStringLiteral("Made by a few people who like their fans quiet, with the Vantle studio."),
        QStringLiteral("If you can read this, you click too much. Respect."),
    };
    return lines;
}

QString KElvasEasterEgg::alertText(const QString& remark) {
    // A copy, so the constant keeps the scheme that act() needs to open the page.
    QString shownAddress = kPageAddress;
    shownAddress.remove(QStringLiteral("https://"));
    return QStringLiteral("Vantle %1\nChannel: experimental\n\n%2\n\n%3")
        .arg(BuildChannel::appVersion(), remark, shownAddress);
}

QString KElvasEasterEgg::choiceTitle(Choice choice) {
    switch (choice) {
    case Choice::nice: return QStringLiteral("Nice");
    case Choice::openSite: return QStringLiteral("Open site");
    case Choice::copy: return QStringLiteral("Copy");
    }
    return {};
}

void KElvasEasterEgg::act(Choice choice, const QString& text) {
    switch (choice) {
    case Choice::nice: break;
    case Choice::openSite: QDesktopServices::openUrl(QUrl(kPageAddress)); break;
    case Choice::copy: platform::Pasteboard::setString(text); break;
    }
}

void KElvasEasterEgg::afterClose() {
    if (DeveloperModeStore::shared().isEnabled()) AccentShuffle::shuffleAccent();
}

QMessageBox* KElvasEasterEgg::shownAlert() { return g_alert; }

void KElvasEasterEgg::reveal() {
    if (g_alert) {
        g_alert->raise();
        g_alert->activateWindow();
        return;
    }
    DeveloperModeStore::shared().log(QStringLiteral("easter egg revealed"), QStringLiteral("lifecycle"));
    // bounded() excludes its limit: four remarks give an index from 0 to 3. The text is built
    // once, so Copy yields exactly what the alert shows.
    const QString text = alertText(remarks().at(QRandomGenerator::global()->bounded(int(remarks().size()))));
    auto* alert = new QMessageBox(QMessageBox::Information, QStringLiteral("Vantle"), kTitle);
    alert->setInformativeText(text);
    alert->setWindowModality(Qt::ApplicationModal);
    for (Choice choice : {Choice::nice, Choice::openSite, Choice::copy}) {
        QAbstractButton* button = alert->addButton(
            choiceTitle(choice), choice == Choice::nice ? QMessageBox::AcceptRole : QMessageBox::ActionRole);
        QObject::connect(button, &QAbstractButton::clicked, alert, [choice, text] { act(choice, text); });
    }
    alert->setDefaultButton(qobject_cast<QPushButton*>(alert->buttons().constFirst()));
    // The user's wait ends with the alert, whichever way it closes.
    QObject::connect(alert, &QDialog::finished, alert, [alert] {
        g_alert = nullptr;
        // Deletion is deferred because this runs inside the alert's own signal.
        alert->deleteLater();
        afterClose();
    });
    g_alert = alert;
    // show() returns at once, unlike exec(), so the handlers above must not refer to locals of
    // this call; they capture copies.
    alert->show();
}

}  // namespace vantle
