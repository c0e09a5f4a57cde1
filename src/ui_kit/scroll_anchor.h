#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

namespace vantle {

// Keeps a widget at the top of a scroll area while the layout above it
// changes (a card that grows as its first readings arrive), until anything
// else moves the page.
class ScrollAnchor : public QObject {
    Q_OBJECT
public:
    explicit ScrollAnchor(QScrollArea* area);

    void hold(QWidget* widget);
    void release();
    QWidget* held() const { return m_widget; }
    // Where the page stands with this widget at its top, as far as it can go.
    int positionFor(QWidget* widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reapply();

    QScrollArea* m_area;
    QPointer<QWidget> m_widget;
    bool m_applying = false;
};

}  // namespace vantle
