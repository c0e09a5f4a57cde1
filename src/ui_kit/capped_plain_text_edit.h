#pragma once

#include <QPlainTextEdit>

namespace vantle {

// A plain text editor that refuses a paste or drop which would take its text
// past `maxBytes` of UTF-8, before the text reaches the document: laying out
// megabytes holds the main thread for minutes.
class CappedPlainTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    CappedPlainTextEdit(qint64 maxBytes, QWidget* parent = nullptr);

    qint64 maxBytes() const { return m_maxBytes; }
    // Whether the text would stay within the cap with `text` in place of the selection.
    bool fits(const QString& text) const;

Q_SIGNALS:
    // A paste or drop was refused.
    void refused();

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    const qint64 m_maxBytes;
};

}  // namespace vantle
