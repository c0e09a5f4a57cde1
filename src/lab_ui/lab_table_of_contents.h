#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QScrollArea;

namespace vantle {

class FoldReveal;
class LabJumpChip;
class PressableView;

// The Lab's jump chips: the main cards' chips in orange, and behind the toys
// button the experimental toys' chips in purple. A chip asks for its card;
// the toys button only folds the second row in or out.
class LabTableOfContents : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPrimaryOutlineOpacity = 0.5;
    static constexpr double kToyOutlineOpacity = 0.55;

    static QString toysToggleText(bool expanded, int toyCount);

    explicit LabTableOfContents(QWidget* parent = nullptr);

    bool toysExpanded() const { return m_toysExpanded; }
    void toggleToys();

    const QList<LabJumpChip*>& primaryChips() const { return m_primaryChips; }
    const QList<LabJumpChip*>& toyChips() const { return m_toyChips; }
    PressableView* toysToggle() const { return m_toggle; }
    QScrollArea* toyRow() const { return m_toyRow; }
    FoldReveal* toyFold() const { return m_toyFold; }

Q_SIGNALS:
    void jumpRequested(const QString& id);

protected:
    bool event(QEvent* event) override;

private:
    QScrollArea* chipRow(QList<LabJumpChip*>& chips, bool toys);
    void fitRowHeights();

    bool m_toysExpanded = false;
    QList<LabJumpChip*> m_primaryChips;
    QList<LabJumpChip*> m_toyChips;
    PressableView* m_toggle;
    QScrollArea* m_primaryRow;
    QScrollArea* m_toyRow;
    FoldReveal* m_toyFold;
};

}  // namespace vantle
