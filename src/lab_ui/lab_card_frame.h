#pragma once

#include <QString>
#include <QWidget>

namespace vantle {

// The frame every Lab card stands in: the card's rows inset 12 on a rounded
// surface plate with a faint outline, as wide as the column. It carries the
// card's table-of-contents id so the page can scroll to it.
class LabCardFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInset = 12;
    static constexpr double kCornerRadius = 12;
    static constexpr double kOutlineWidth = 0.5;
    static constexpr double kOutlineOpacity = 0.5;

    // Takes the card; it becomes the frame's only child.
    LabCardFrame(const QString& id, QWidget* card, QWidget* parent = nullptr);

    const QString& id() const { return m_id; }
    QWidget* card() const { return m_card; }

    QColor fillColor() const;
    QColor outlineColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    QWidget* m_card;
};

}  // namespace vantle
