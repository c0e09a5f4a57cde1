#pragma once

#include <QWidget>

namespace vantle {

// A hairline between rows and sections: 1 point high across the width, in
// the appearance's stroke colour at 0.35 opacity.
class MinimalDivider : public QWidget {
    Q_OBJECT
public:
    explicit MinimalDivider(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantle
