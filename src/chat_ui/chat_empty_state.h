#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace vantle {

// One starter prompt: its text wraps inside the card and the card grows.
class ChatStarterCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChatStarterCard(const QString& prompt, QWidget* parent = nullptr);
    QString prompt() const { return m_prompt; }
    // The prompt's size as a share of its usual size: short of room the
    // cards' text shrinks a little before a card is cut.
    void setTextScale(double scale);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Its height at `width` with its text at `scale`.
    int heightAt(int width, double scale) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_prompt;
    double m_textScale = 1;
};

// What stands in the transcript's place while there is no conversation: the
// mark, the title and a grid of starter prompts in two columns. Short of
// room, the blank around them goes, then the mark and the title.
class ChatEmptyState : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Vantle Agent");
    static inline const QString kSubtitle = QStringLiteral("Plan, search, build anything");
    static constexpr int kGridMaximumWidth = 460;

    struct Spacing {
        int horizontal;
        int bottom;
        int topMinimum;
        double titleSize;
        bool operator==(const Spacing&) const = default;
    };
    static Spacing spacingFor(bool compact);

    ChatEmptyState(const QStringList& starters, bool compact, std::function<void(const QString&)> onStarter,
                   QWidget* parent = nullptr);
    QList<ChatStarterCard*> cards() const { return m_cards; }
    // The mark, the title and the subtitle.
    QWidget* titleBlock() const { return m_titles; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    // The grid's height at `width` with the cards' text at `scale`.
    int gridHeightAt(int width, double scale) const;

    const Spacing m_spacing;
    QWidget* m_titles = nullptr;
    QWidget* m_grid = nullptr;
    QList<ChatStarterCard*> m_cards;
};

}  // namespace vantle
