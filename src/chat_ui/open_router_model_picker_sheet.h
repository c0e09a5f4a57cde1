#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vantle {

class AIChatModel;
class PlainTextButton;
class PressableView;

// The OpenRouter models the chat model holds, narrowed by a search over id
// and name; the model in use carries a checkmark, and a click makes the
// clicked one current and closes the sheet. Closing clears the chat model's
// flag that keeps the sheet up.
class OpenRouterModelPickerSheet : public QWidget {
    Q_OBJECT
public:
    // Its size where the window leaves room; a smaller window gets a smaller sheet.
    static constexpr int kPreferredWidth = 560;
    static constexpr int kPreferredHeight = 520;
    static inline const QString kTitle = QStringLiteral("OpenRouter models");
    static inline const QString kSearchPlaceholder = QStringLiteral("Search by name or id (provider/model)\u2026");
    static inline const QString kLoadingText = QStringLiteral("Loading models from OpenRouter\u2026");
    static inline const QString kNoMatchText = QStringLiteral("No models match your search.");

    // The list's roles beside the shown name (the display role): the model's
    // id as the server gave it, and as it is shown.
    static constexpr int kIdRole = Qt::UserRole;
    static constexpr int kShownIdRole = Qt::UserRole + 1;

    // "300 models".
    static QString countText(int count);

    explicit OpenRouterModelPickerSheet(AIChatModel& chat, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    PressableView* clearSearchButton() const { return m_clearSearch; }
    QListWidget* list() const { return m_list; }
    QLabel* countLabel() const { return m_count; }
    QProgressBar* spinner() const { return m_spinner; }
    QLabel* emptyLabel() const { return m_empty; }
    PlainTextButton* refreshButton() const { return m_refresh; }
    QPushButton* doneButton() const { return m_done; }
    bool showsList() const;

    // Makes the row's model the current one and closes.
    void choose(int row);
    void close();

    QSize sizeHint() const override { return {kPreferredWidth, kPreferredHeight}; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void syncRows();
    void syncHeader();
    void syncSearch();

    AIChatModel& m_chat;
    QLabel* m_count = nullptr;
    QProgressBar* m_spinner = nullptr;
    PlainTextButton* m_refresh = nullptr;
    QPushButton* m_done = nullptr;
    QLineEdit* m_search = nullptr;
    PressableView* m_clearSearch = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_empty = nullptr;
    QListWidget* m_list = nullptr;
};

}  // namespace vantle
