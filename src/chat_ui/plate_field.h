#pragma once

#include "ui_kit/font_role.h"

#include <QWidget>

class QLineEdit;

namespace vantle {

// A single-line field of the chat's setup views: a frameless line edit on a
// rounded plate of the surface colour with a thin outline. A secret field
// masks what is typed and offers no copying of it.
class PlateField : public QWidget {
    Q_OBJECT
public:
    struct Style {
        FontRole role = FontRole::body;
        int inset = 10;
        double outlineOpacity = 0.6;
        bool secret = false;
    };

    PlateField(const QString& placeholder, const Style& style, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    // Leaves the text alone while it already reads so (the cursor stays put).
    void setText(const QString& text);
    const Style& style() const { return m_style; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const Style m_style;
    QLineEdit* m_edit;
};

}  // namespace vantle
