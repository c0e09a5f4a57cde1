#pragma once

#include <QWidget>

namespace vantle {

class PlainTextButton;
class RoleLabel;
class UpdateStatusStore;

// The first block of the General page: the running build and its channel, the
// last check, "Check for Updates" and the web page, the installed and
// published checksums side by side, and the what's-new banner.
class UpdateCard : public QWidget {
    Q_OBJECT
public:
    explicit UpdateCard(UpdateStatusStore& status, QWidget* parent = nullptr);

    // The button's action: the manual check, which refreshes the label and
    // checksums first and answers with one of the updater's alerts.
    void checkForUpdates();

    // Whether the banner is there: its flag is set and it has a text.
    static bool showsBanner(bool flag, const QString& text) { return flag && !text.isEmpty(); }

    QString lastCheckText() const;
    QString installedShaText() const;
    QString remoteShaText() const;
    bool bannerShown() const;
    QString bannerText() const;
    PlainTextButton* dismissButton() const { return m_dismiss; }
    QWidget* checkButton() const { return m_check; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    UpdateStatusStore& m_status;
    RoleLabel* m_lastCheck;
    RoleLabel* m_installedSha;
    RoleLabel* m_remoteSha;
    QWidget* m_banner;
    RoleLabel* m_bannerText;
    PlainTextButton* m_dismiss;
    QWidget* m_check;
};

}  // namespace vantle
