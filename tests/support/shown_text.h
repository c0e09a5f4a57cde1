#pragma once

#include <QLabel>
#include <QString>
#include <QTextDocument>

namespace vantle::test {

// What a person reads in a label: Qt renders its text as markup when the
// format says so, or when it is automatic and the text looks like markup.
inline QString shownText(const QLabel* label) {
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// What a tooltip shows: the same rule, tooltips being automatic.
inline QString shownToolTip(const QString& toolTip) {
    if (!Qt::mightBeRichText(toolTip)) return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

}  // namespace vantle::test
