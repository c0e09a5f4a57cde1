/*
 * Measures pasted or dropped text before QPlainTextEdit inserts it, and either passes it on or
 * emits refused and leaves the document as it was.
 */
#include "ui_kit/capped_plain_text_edit.h"

#include <QMimeData>
#include <QTextDocumentFragment>

namespace vantle {

CappedPlainTextEdit::CappedPlainTextEdit(qint64 maxBytes, QWidget* parent)
    : QPlainTextEdit(parent), m_maxBytes(maxBytes) {}

bool CappedPlainTextEdit::fits(const QString& text) const {
    // Every character takes a byte at least: a long text is refused unmeasured.
    if (text.size() > m_maxBytes) return false;
    // The selection will be replaced, so its bytes are free: with a cap of 10, 8 held and 3
    // selected, 5 more fit.
    const qint64 kept = toPlainText().toUtf8().size() - textCursor().selection().toPlainText().toUtf8().size();
    return kept + text.toUtf8().size() <= m_maxBytes;
}

void CappedPlainTextEdit::insertFromMimeData(const QMimeData* source) {
    if (source != nullptr && source->hasText() && !fits(source->text())) {
        Q_EMIT refused();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace vantle
