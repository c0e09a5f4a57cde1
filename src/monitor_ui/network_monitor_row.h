#pragma once

#include "sampling/network_snapshot.h"

#include <QRectF>
#include <QString>
#include <QWidget>

namespace vantle {

class NetworkMonitor;

// The active interface's label and name on the left, the download and upload
// rates on the right. Follows the network monitor.
class NetworkMonitorRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double kNameSpacing = 2;
    static constexpr double kMinimumGap = 8;
    static constexpr double kArrowSpacing = 4;
    static constexpr double kRateMinimumScale = 0.85;

    struct Texts {
        QString label;   // "Wi-Fi" for a wireless interface
        QString detail;  // the interface's name, or "No link"
        QString download;
        QString upload;
    };
    struct Frames {
        QRectF label;
        QRectF detail;
        QRectF downArrow;
        QRectF download;
        QRectF upArrow;
        QRectF upload;
    };
    static Texts textsFor(const NetworkSnapshot& readings);
    static double spacing(bool compact);
    static double groupSpacing(bool compact);

    explicit NetworkMonitorRow(NetworkMonitor& net, QWidget* parent = nullptr);

    const Texts& texts() const { return m_texts; }
    Frames frames() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QFont labelFont() const;
    QFont detailFont() const;
    QFont arrowFont() const;
    QFont rateFont() const;
    double ratesWidth() const;

    NetworkMonitor& m_net;
    Texts m_texts;
};

}  // namespace vantle
