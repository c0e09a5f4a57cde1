#pragma once

#include <QWidget>

namespace vantle {

// A hairline between rows and sections: 1 point high across the width, in
// the appearance's stroke colour at 0.35 opacity, fainter still when a view
// sets an opacity of its own.
class MinimalDivider : public QWidget {
    Q_OBJECT
public:
    explicit MinimalDivider(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {1, 1}; }
    // Times the 0.35.
    void setOpacity(double opacity);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_opacity = 1;
};

}  // namespace vantle
