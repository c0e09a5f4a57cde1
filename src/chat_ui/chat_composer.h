#pragma once

#include "ui_kit/capped_plain_text_edit.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QMenu;

namespace vantle {

class AIChatModel;
class ChatLabel;
class ChatPill;
class ChatSendButton;

// The composer's text field: grows from one line to eight, then scrolls.
// Return sends; Shift-Return starts a new line.
class ChatComposerField : public CappedPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaximumLines = 8;
    // A paste or drop past this many bytes of UTF-8 is refused.
    static constexpr qint64 kMaximumBytes = 64 * 1024;
    explicit ChatComposerField(QWidget* parent = nullptr);
    int visibleLines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The input box under the transcript: the text field over a row of the
// provider menu, the model control of the selected provider, the "Search"
// badge and the send button. Its text is the model's input; it sends nothing
// itself.
class ChatComposer : public QWidget {
    Q_OBJECT
public:
    // The widest the OpenRouter model's name is drawn in its pill, in pixels.
    static constexpr double kModelLabelWidth = 220;
    static inline const QString kPlaceholder = QStringLiteral("Plan, search, build, or ask anything…");
    static inline const QString kGroqTooltip = QStringLiteral("Groq model");
    static inline const QString kTooLongNote = QStringLiteral("Not pasted: a message holds at most 64 KB of text.");
    static const QStringList& groqModels();
    static constexpr int kMaximumWidth = 760;
    static constexpr double kCornerRadius = 16;

    struct Margins {
        int horizontal;
        int bottom;
        bool operator==(const Margins&) const = default;
    };
    static Margins marginsFor(bool compact);
    // Sending needs text beyond white space and no reply under way.
    static bool canSend(const QString& inputText, bool isLoading);
    static QString openRouterTooltip(int modelCount);

    ChatComposer(AIChatModel& model, bool compact, QWidget* parent = nullptr);

    ChatComposerField* field() const { return m_field; }
    // Under the field while the last paste or drop stands refused.
    ChatLabel* noteLabel() const { return m_note; }
    ChatPill* providerMenuButton() const { return m_provider; }
    QMenu* providerMenu() const { return m_providerMenu; }
    ChatPill* groqMenuButton() const { return m_groq; }
    QMenu* groqMenu() const { return m_groqMenu; }
    ChatPill* openRouterButton() const { return m_openRouter; }
    ChatPill* searchBadge() const { return m_search; }
    QAbstractButton* sendButton() const;
    void focusField();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncInput();
    void syncProvider();
    void syncModels();
    void syncSend();

    AIChatModel& m_model;
    const bool m_compact;
    QWidget* m_box = nullptr;
    ChatComposerField* m_field = nullptr;
    ChatLabel* m_note = nullptr;
    ChatPill* m_provider = nullptr;
    QMenu* m_providerMenu = nullptr;
    ChatPill* m_groq = nullptr;
    QMenu* m_groqMenu = nullptr;
    ChatPill* m_openRouter = nullptr;
    ChatPill* m_search = nullptr;
    ChatSendButton* m_send = nullptr;
    bool m_openRouterShown = false;
};

}  // namespace vantle
