/*
 * Declares a widget that mirrors an OvernightWatchStore as two text lines and remembers the last
 * pair it showed.
 */
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace vantle {

class LabCardHost;
class MinimalButton;
class OvernightWatchStore;
class RoleLabel;

// The overnight watch: today's peaks and minutes above 80 °C, and the
// morning report for the clipboard.
class LabOvernightCard : public QWidget {
    Q_OBJECT
public:
    struct Display {
        QString peaks;
        QString detail;
        // Compares both strings; refresh() uses this to skip unchanged readings.
        bool operator==(const Display&) const = default;
    };
    static Display displayFor(double maxTemp, double maxCPU, double minutesAboveWarn, qint64 samples,
                              const QString& dayKey);

    LabOvernightCard(LabCardHost& host, OvernightWatchStore& watch, QWidget* parent = nullptr);

    MinimalButton* copyButton() const { return m_copy; }
    // Dereferences without a check, which holds because the constructor's own refresh() has filled
    // the value.
    const Display& shown() const { return *m_shown; }

private:
    void refresh();
    void copyMorningReport();

    // Neither this nor the watch is owned; both must outlive the card.
    LabCardHost& m_host;
    OvernightWatchStore& m_watch;
    RoleLabel* m_peaks;
    RoleLabel* m_detail;
    MinimalButton* m_copy;
    // Empty only until the first refresh().
    std::optional<Display> m_shown;
};

}  // namespace vantle
