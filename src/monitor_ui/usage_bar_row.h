#pragma once

#include "foundation/same_reading.h"
#include "ui_kit/pressable_view.h"

#include <QRectF>
#include <QString>

#include <functional>

namespace vantle {

class CapsuleBar;
class RollingText;

// A labelled capacity bar (memory, start-up disk): the used percentage above
// the bar, the used and free gigabytes below it. Presses land on its texts and
// its bar, not on the space between them.
class UsageBarRow : public PressableView {
    Q_OBJECT
public:
    static constexpr double kSpacing = 6;

    struct Content {
        QString label;
        double usedGB = 0;
        double freeGB = 0;
        double totalGB = 0;  // carried, not drawn
        double usedPercent = 0;
        // An unknown figure that stays unknown is the same content.
        bool operator==(const Content& other) const {
            return label == other.label && SameReading::of(usedGB, other.usedGB) &&
                   SameReading::of(freeGB, other.freeGB) && SameReading::of(totalGB, other.totalGB) &&
                   SameReading::of(usedPercent, other.usedPercent);
        }
    };
    struct Texts {
        QString percent;
        QString used;
        QString free;
    };
    static Texts textsFor(const Content& content);

    struct Frames {
        QRectF header;
        QRectF bar;
        QRectF footer;
    };
    static Frames framesFor(double width, double headerHeight, double footerHeight);

    explicit UsageBarRow(const Content& content, std::function<void()> action = {}, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    void setContent(const Content& content);
    double barFraction() const;

    Frames frames() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont headerFont() const;
    QFont footerFont() const;
    // Where the texts are drawn: label, percentage, used, free.
    QList<QRectF> textRects() const;

    Content m_content;
    CapsuleBar* m_bar;
    RollingText* m_percent;
};

}  // namespace vantle
