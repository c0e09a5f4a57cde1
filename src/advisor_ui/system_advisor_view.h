#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace vantle {

class AdvisorMessageBubble;
class CPUMonitor;
class LowPowerModeBadge;
class MinimalButton;
class PlainTextButton;
class RoleLabel;
class SystemAdvisorModel;

// The Advisor tab: a header with the title, the Low Power badge and a dot
// while a warning holds, its buttons, the transcript as bubbles that follow
// the newest line, and the composer. It observes the model and holds no
// state of its own; showing it greets once and starts the monitoring.
class SystemAdvisorView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("System Advisor");
    static inline const QString kSubtitle = QStringLiteral("Live specs · alert thresholds in Settings → Alerts");
    static inline const QString kPlaceholder = QStringLiteral("Ask about your computer…");

    struct Insets {
        int headerHorizontal;
        int headerVertical;
        int transcript;
        int composer;
        bool operator==(const Insets&) const = default;
    };
    static Insets insetsFor(bool compact);
    // Send is offered only for a question with more than white space.
    static bool canSend(const QString& inputText);
    // The request for the Alerts page of Settings in the main window.
    static void postAlertSettingsRequest();

    // The shared model and CPU monitor (the badge), unless others are given.
    explicit SystemAdvisorView(bool compact = false, QWidget* parent = nullptr);
    SystemAdvisorView(SystemAdvisorModel& model, const CPUMonitor& cpu, bool compact, QWidget* parent = nullptr);

    bool isCompact() const { return m_compact; }
    QList<AdvisorMessageBubble*> bubbles() const;
    QWidget* warningDot() const { return m_warningDot; }
    LowPowerModeBadge* lowPowerBadge() const { return m_badge; }
    PlainTextButton* clearButton() const { return m_clear; }
    PlainTextButton* openLabButton() const { return m_openLab; }
    PlainTextButton* alertSettingsButton() const { return m_alertSettings; }
    QLineEdit* inputField() const { return m_input; }
    MinimalButton* sendButton() const { return m_send; }
    QScrollArea* transcriptArea() const { return m_scroll; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildComposer();
    void syncMessages();
    void syncHeader();
    void syncInput();
    void scrollToNewest();

    SystemAdvisorModel& m_model;
    const CPUMonitor& m_cpu;
    const bool m_compact;
    RoleLabel* m_title = nullptr;
    LowPowerModeBadge* m_badge = nullptr;
    QWidget* m_warningDot = nullptr;
    PlainTextButton* m_clear = nullptr;
    PlainTextButton* m_openLab = nullptr;
    PlainTextButton* m_alertSettings = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLineEdit* m_input = nullptr;
    MinimalButton* m_send = nullptr;
    // From a new line until the user scrolls: the newest line stays in view.
    bool m_followNewest = false;
};

}  // namespace vantle
