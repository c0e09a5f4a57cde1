#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace vantle {

class MiniGraphView;
class PressableView;
class RoleLabel;
class SectionChevron;

// One collapsible section of the modern Monitor tab: a header (accent bar,
// title, sparkline, summary, chevron) over the section's rows, then a
// hairline. Whether it is expanded lives in the user defaults under its key
// (expanded while absent) and follows every write of that key.
class MonitorSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSparkWidth = 44;
    static constexpr int kSparkHeight = 14;

    MonitorSection(const QString& title, const QColor& accent, const QString& storageKey, QWidget* parent = nullptr);

    const QString& storageKey() const { return m_storageKey; }
    bool isExpanded() const { return m_expanded; }
    // The body's column: rows 6 points apart.
    QVBoxLayout* content() const { return m_content; }

    void setTitle(const QString& title);
    void setAccent(const QColor& accent);
    void setSummary(const QString& summary);
    // No graph in the header for an empty sparkline.
    void setSparkline(const QList<double>& samples, double maximum);

    QString summary() const;
    bool hasSparkline() const;
    PressableView* header() const { return m_header; }

    // The header's tap: solo mode (read now) opens this section alone.
    void toggle();

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    bool event(QEvent* event) override;

private:
    void applyExpansion();
    void applyInsets();

    QString m_storageKey;
    bool m_expanded = true;
    QColor m_accent;
    PressableView* m_header;
    QWidget* m_accentBar;
    RoleLabel* m_title;
    MiniGraphView* m_spark;
    RoleLabel* m_summary;
    SectionChevron* m_chevron;
    QWidget* m_body;
    QVBoxLayout* m_content;
    QWidget* m_divider;
};

}  // namespace vantle
