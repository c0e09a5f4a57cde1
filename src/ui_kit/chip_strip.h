#pragma once

#include <QScrollArea>

class QHBoxLayout;

namespace vantle {

// A row of chips that scrolls sideways without indicators (a mouse's wheel
// scrolls it too) and is exactly as high as its chips.
class ChipStrip : public QScrollArea {
    Q_OBJECT
public:
    explicit ChipStrip(int spacing, QWidget* parent = nullptr);

    // Where the chips go; a stretch after the last keeps them at the left.
    QHBoxLayout* row() const { return m_row; }
    // Scrolls a chip of the row into view.
    void reveal(QWidget* chip);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();

    QWidget* m_content;
    QHBoxLayout* m_row;
};

}  // namespace vantle
