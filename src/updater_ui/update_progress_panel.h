#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace vantle {

// The small floating window that shows an update from the pick of a build to
// the end of the install: a title, a detail line and a bar, spinning until a
// size is known.
class UpdateProgressPanel : public QWidget {
    Q_OBJECT
public:
    explicit UpdateProgressPanel(const QString& version, QWidget* parent = nullptr);

    // "Fetching " + version + " from " + the product page.
    static QString fetchingText(const QString& version);

    void setProgress(qint64 done, qint64 total, const QString& detail);
    void setIndeterminate(const QString& detail);

    QString detailText() const;
    bool isIndeterminate() const;
    int percent() const;

private:
    QLabel* m_detail;
    QProgressBar* m_bar;
};

}  // namespace vantle
