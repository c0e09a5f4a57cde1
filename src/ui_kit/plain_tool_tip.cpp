#include "ui_kit/plain_tool_tip.h"

namespace vantle {

QString PlainToolTip::from(const QString& text) {
    if (text.isEmpty()) return {};
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace vantle
