#pragma once

#include <QWidget>

class QAbstractButton;
class QLineEdit;

namespace vantle {

// The font list's search field: a magnifying glass, the text and, while
// there is text, a button that clears it, on a softly tinted rounded field.
class FontSearchField : public QWidget {
    Q_OBJECT
public:
    explicit FontSearchField(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    bool showsClearButton() const;

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QLineEdit* m_edit;
    QAbstractButton* m_clear;
};

}  // namespace vantle
