#pragma once

#include <QWidget>

namespace vantle {

// The plate of the cleaner's sheets and alerts: the appearance's window
// colour, rounded, with its stroke.
class CleanerPanel : public QWidget {
    Q_OBJECT
public:
    explicit CleanerPanel(double cornerRadius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_cornerRadius;
};

}  // namespace vantle
