/*
 * Wraps text in a rich-text paragraph that keeps its white space, with its length bounded and its
 * markup escaped.
 */
#include "ui_kit/plain_tool_tip.h"

#include "foundation/outside_text.h"

namespace vantle {

QString PlainToolTip::from(const QString& text) {
    if (text.isEmpty()) return {};
    // Cut before escaping, so the cut cannot split an escape sequence.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") +
           OutsideText::cut(text, kMaxChars, kMaxLines).toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace vantle
