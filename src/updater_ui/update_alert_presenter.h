#pragma once

#include "updater/update_presenter.h"
#include "updater_ui/update_progress_panel.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

namespace vantle {

// The updater's alerts as message boxes (window-modal to nothing, so the
// event loop keeps running), its progress panel, the browser and the quit.
class UpdateAlertPresenter : public QObject, public UpdatePresenter {
    Q_OBJECT
public:
    explicit UpdateAlertPresenter(QObject* parent = nullptr);

    void showAlert(const UpdateAlert& alert, std::function<void(int)> answered) override;
    void showProgressPanel(const QString& version) override;
    void setProgress(qint64 done, qint64 total, const QString& detail) override;
    void setIndeterminate(const QString& detail) override;
    void closeProgressPanel() override;
    void openURL(const QUrl& url) override;
    void quitForUpdate() override;

    UpdateProgressPanel* progressPanel() const { return m_panel; }
    QMessageBox* lastAlert() const { return m_alert; }

private:
    QPointer<UpdateProgressPanel> m_panel;
    QPointer<QMessageBox> m_alert;
};

}  // namespace vantle
