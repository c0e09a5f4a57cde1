#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QAbstractButton>
#include <QWidget>

#include <optional>

namespace vantle {

// One line of chat text, painted as written (never read as markup) and
// shortened with an ellipsis when its room is narrower than the text.
class ChatLabel : public QWidget {
    Q_OBJECT
public:
    ChatLabel(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent = nullptr);
    // In the font of its surroundings.
    ChatLabel(const QString& text, const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    void setAlignment(Qt::Alignment alignment);
    QFont textFont() const { return m_font.value_or(font()); }
    // The text as the label shows it at its current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    std::optional<QFont> m_font;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A symbol in a square frame, as a plain button.
class ChatIconButton : public QAbstractButton {
    Q_OBJECT
public:
    ChatIconButton(const QString& symbol, double size, const QColor& color, const QString& tooltip,
                   QWidget* parent = nullptr);
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_size;
    QColor m_color;
};

}  // namespace vantle
