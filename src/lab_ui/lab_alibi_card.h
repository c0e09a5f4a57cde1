#pragma once

#include "lab/detective_report.h"

#include <QWidget>

namespace vantle {

class LabCardHost;

// Copies the process alibi: a fresh detective report with the whisper,
// compile-farm and power figures, as Markdown. "Copied" only once the
// clipboard holds it.
class LabAlibiCard : public QWidget {
    Q_OBJECT
public:
    explicit LabAlibiCard(LabCardHost& host, QWidget* parent = nullptr);

    void copyAlibi();

Q_SIGNALS:
    // The report the alibi was built from, for the detective card to show.
    void reportRefreshed(const vantle::DetectiveReport& report);

private:
    LabCardHost& m_host;
};

}  // namespace vantle
