#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace vantle {

// A sheet or overlay inside a window (there are no native sheets here): it
// covers its parent, darkens it with a backdrop, and shows one content widget
// in the middle with a soft shadow. The owner decides what a dismissal does.
class SheetOverlay : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor backdrop;
        bool dismissOnBackdropTap = false;
        bool dismissOnEscape = false;
        int maximumWidth = 400;
        int margin = 12;
    };

    // Where content of this preferred size goes in an area: centred, at most
    // `maximumWidth` wide and `margin` clear of every edge.
    static QRect placement(const QSize& area, int preferredHeightForWidth, const Style& style);

    // Takes `content` over and covers `parent` from now on.
    SheetOverlay(QWidget* content, const Style& style, QWidget* parent);

    QWidget* content() const { return m_content; }
    const Style& style() const { return m_style; }

Q_SIGNALS:
    // A tap on the backdrop or Escape, where the style allows them.
    void dismissRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeContent();

    QPointer<QWidget> m_content;
    Style m_style;
};

}  // namespace vantle
