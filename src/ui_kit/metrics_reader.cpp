/*
 * Turns the container's width, its layout kind and the font-size preset into one metrics value,
 * again at each resize and preset change, and tells the widgets below only when the result
 * differs.
 */
#include "ui_kit/metrics_reader.h"

#include "settings/display_preferences_store.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace vantle {

MetricsReader::MetricsReader(ContentLayout layout, QWidget* parent)
    : QWidget(parent), UIMetricsSource(this), m_layout(layout) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::fontSizeChanged, this,
            &MetricsReader::rebuild);
    rebuild();
}

void MetricsReader::setContent(QWidget* content) {
    if (m_content) {
        layout()->removeWidget(m_content);
        // deleteLater() keeps the old content alive until control is back in the event loop, so it
        // may be replaced from one of its own handlers.
        m_content->deleteLater();
    }
    m_content = content;
    if (content) layout()->addWidget(content);
}

void MetricsReader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
}

void MetricsReader::rebuild() {
    const UIMetrics metrics = UIMetrics::make(m_layout, width(), scale(DisplayPreferencesStore::shared().fontSize()));
    if (metrics == m_metrics && font() == metrics.font(FontRole::body)) return;
    // Stored before the font and the event go out, so a widget that asks for metrics() in response
    // reads the new ones.
    m_metrics = metrics;
    setFont(m_metrics.font(FontRole::body));
    QEvent changed(UIMetrics::changeEventType());
    for (QWidget* widget : findChildren<QWidget*>()) QCoreApplication::sendEvent(widget, &changed);
    Q_EMIT metricsChanged();
}

}  // namespace vantle
