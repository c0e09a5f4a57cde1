#pragma once

#include "cleaner/installed_app.h"

#include <QAbstractButton>
#include <QDateTime>

namespace vantle {

// One application of the list: its icon, name, last-opened text and the
// size of its own files. A click opens its detail.
class AppCleanerRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppCleanerRow(QWidget* parent = nullptr);

    void setApp(const InstalledApp& app, bool isEnrichingLastUsed);
    const InstalledApp& app() const { return m_app; }
    QString lastOpenedText() const;
    QString sizeText() const;

    QSize sizeHint() const override;
    // The icon as this row draws it: device pixels of its square.
    int iconSide() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    InstalledApp m_app;
    bool m_isEnrichingLastUsed = false;
};

}  // namespace vantle
