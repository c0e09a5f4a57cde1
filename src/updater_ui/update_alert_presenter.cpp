/*
 * Shows the updater's alerts and download progress as Qt windows, and passes links and the quit on
 * to the desktop and the application. Both kinds of window delete themselves on close and are held
 * through QPointer, so the members turn null instead of dangling. Progress calls that arrive while
 * no panel is open do nothing.
 */
#include "updater_ui/update_alert_presenter.h"

#include "updater_ui/update_progress_panel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace vantle {

UpdateAlertPresenter::UpdateAlertPresenter(QObject* parent) : QObject(parent) {}

void UpdateAlertPresenter::showAlert(const UpdateAlert& alert, std::function<void(int)> answered) {
    auto* box = new QMessageBox(
        alert.style == UpdateAlert::Style::warning ? QMessageBox::Warning : QMessageBox::Information,
        QStringLiteral("Vantle"), alert.message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(alert.informative);
    QList<QAbstractButton*> buttons;
    // The fallback title keeps the list non-empty, which buttons.first() below relies on.
    const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
    for (const QString& title : titles) buttons << box->addButton(title, QMessageBox::AcceptRole);
    box->setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    // The answer is the button's position in the titles: the second title reports 1. If no button
    // was clicked, indexOf(nullptr) reports -1.
    connect(box, &QMessageBox::finished, box,
            [box, buttons, answered = std::move(answered)] { answered(int(buttons.indexOf(box->clickedButton()))); });
    m_alert = box;
    // open() returns at once, so the answer arrives later through finished.
    box->open();
    box->raise();
    box->activateWindow();
}

void UpdateAlertPresenter::showProgressPanel(const QString& version) {
    // Overwriting m_panel while a panel is still open would leave that window with nothing to
    // close it.
    closeProgressPanel();
    m_panel = new UpdateProgressPanel(version);
    m_panel->setAttribute(Qt::WA_DeleteOnClose);
    // The fixed size is set in the panel's constructor, so rect() is final before show(). On a
    // 1920x1080 area at the origin, (959, 539) minus (179, 65) gives (780, 474).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_panel->move(screen->availableGeometry().center() - m_panel->rect().center());
    m_panel->show();
    m_panel->raise();
}

void UpdateAlertPresenter::setProgress(qint64 done, qint64 total, const QString& detail) {
    if (m_panel) m_panel->setProgress(done, total, detail);
}

void UpdateAlertPresenter::setIndeterminate(const QString& detail) {
    if (m_panel) m_panel->setIndeterminate(detail);
}

void UpdateAlertPresenter::closeProgressPanel() {
    if (m_panel) m_panel->close();
    // Deletion on close is deferred to the event loop, so the pointer is cleared by hand to keep
    // later progress calls off the closing panel.
    m_panel = nullptr;
}

void UpdateAlertPresenter::openURL(const QUrl& url) { QDesktopServices::openUrl(url); }

void UpdateAlertPresenter::quitForUpdate() { QCoreApplication::quit(); }

}  // namespace vantle
