#pragma once

#include "platform/status_strip_text.h"

#include <QIcon>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace vantle::platform {

// The status item where the desktop has no status area: a small frameless,
// always-on-top window at the top right of the primary screen's free area that
// draws the icon and the text and takes the clicks. It grows and shrinks to its
// text, keeping its right edge in place. It repaints only what changed: nothing
// for the same icon or text again, only the words that changed for a new text
// of the same width.
class StatusStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 18;

    StatusStrip();

    void setIcon(const QIcon& icon);
    const QIcon& icon() const { return m_icon; }
    void setTitle(const QString& title);
    const QString& title() const { return m_text.text(); }
    QSize sizeHint() const override;

Q_SIGNALS:
    void leftClicked(QPoint globalPos);
    void rightClicked(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();
    QRect iconRect() const;
    QRect textRect() const;

    QIcon m_icon;
    StatusStripText m_text;
};

}  // namespace vantle::platform
