#pragma once

#include "ui_kit/content_layout.h"
#include "ui_kit/ui_metrics.h"

#include <QPointer>
#include <QWidget>

namespace vantle {

// The root container of the popover's and the main window's content: builds
// UIMetrics from its width, where it is hosted and the user's font-size
// preset, and hands them down. Its content fills it; on a change the content's
// widgets get UIMetrics::changeEventType(), and inherit the body font.
class MetricsReader : public QWidget, public UIMetricsSource {
    Q_OBJECT
public:
    explicit MetricsReader(ContentLayout layout, QWidget* parent = nullptr);

    // Where the content is hosted (named so as not to hide QWidget::layout()).
    ContentLayout contentLayout() const { return m_layout; }
    const UIMetrics& metrics() const override { return m_metrics; }
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

Q_SIGNALS:
    void metricsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    ContentLayout m_layout;
    UIMetrics m_metrics;
    QPointer<QWidget> m_content;
};

}  // namespace vantle
