#pragma once

#include "settings/setting.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <initializer_list>

class QVBoxLayout;

namespace vantle {

class FoldReveal;
class MiniGraphView;
class PressableView;
class RoleLabel;
class SectionChevron;

// One collapsible section of the modern Monitor tab: a header (accent bar,
// title, sparkline, summary, chevron) over the section's rows, then a
// hairline. Whether it is expanded lives in the user defaults under its key
// (expanded while absent) and follows every write of that key; the body
// opens and closes on the spring.
class MonitorSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSparkWidth = 44;
    static constexpr int kSparkHeight = 14;

    MonitorSection(const QString& title, const QColor& accent, const Setting<bool>& expansion,
                   QWidget* parent = nullptr);

    const QString& storageKey() const { return m_expansion.key(); }
    bool isExpanded() const { return m_expanded; }
    // The body's column: rows 6 points apart.
    QVBoxLayout* content() const { return m_content; }
    FoldReveal* fold() const { return m_fold; }

    void setTitle(const QString& title);
    void setAccent(const QColor& accent);
    void setSummary(const QString& summary);
    // No graph in the header for an empty sparkline.
    void setSparkline(const QList<double>& samples, double maximum);

    QString summary() const;
    RoleLabel* summaryLabel() const { return m_summary; }
    bool hasSparkline() const;
    PressableView* header() const { return m_header; }

    // The header's tap: solo mode (read now) opens this section alone.
    void toggle();
    // New readings wait while the section is scrolled out of view (the panel
    // would only animate rows nobody sees); a section that comes into view
    // shows them at once.
    void catchUp();
    bool isInView() const;

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    // Keeps the section current: every published change of `sources` (once a
    // turn of the event loop), the accent and colour limits, the language,
    // and the body when it opens. A section calls it once, last in its
    // constructor.
    void follow(std::initializer_list<const QObject*> sources);
    // The texts of the interface language; the readings.
    virtual void applyTexts() = 0;
    virtual void refresh() = 0;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyExpansion();
    void applyInsets();
    void fitSummary();
    void refreshIfOnScreen();

    Setting<bool> m_expansion;
    bool m_expanded = true;
    bool m_stale = false;
    QColor m_accent;
    PressableView* m_header;
    QWidget* m_accentBar;
    RoleLabel* m_title;
    MiniGraphView* m_spark;
    RoleLabel* m_summary;
    SectionChevron* m_chevron;
    FoldReveal* m_fold;
    QVBoxLayout* m_content;
    QWidget* m_divider;
};

}  // namespace vantle
