#pragma once

#include "updater/update_alert.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace vantle {

// What the updater shows: its alerts and the progress panel. The views above
// this folder implement it; without one nothing is shown and every alert
// counts as closed.
class UpdatePresenter {
public:
    virtual ~UpdatePresenter() = default;

    // `answered` gets the index of the button pressed, -1 when the alert was
    // closed otherwise; it runs on the main thread, after this call returns.
    virtual void showAlert(const UpdateAlert& alert, std::function<void(int)> answered) = 0;
    virtual void showProgressPanel(const QString& version) = 0;
    // A determinate bar from 0 to `total` when it is known (below 1: unknown).
    virtual void setProgress(qint64 done, qint64 total, const QString& detail) = 0;
    // Back to a spinning bar, with this detail.
    virtual void setIndeterminate(const QString& detail) = 0;
    virtual void closeProgressPanel() = 0;
    virtual void openURL(const QUrl& url) = 0;
    // The update is in place or waits for this program to end: quit.
    virtual void quitForUpdate() = 0;
};

}  // namespace vantle
