#pragma once

#include "lab_ui/lab_card_entry.h"
#include "lab_ui/lab_card_frame.h"
#include "lab_ui/lab_card_host.h"
#include "sampling/process_snapshot.h"
#include "status/whisper_state.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace vantle {

class LabHeader;
class LabPresets;
class LabStatusStrip;
class LabTableOfContents;
class LabToast;
class RoleLabel;
class ScrollAnchor;

// The Lab tab: one scrolling column of the header blocks and every Lab card
// in its frame, with the toast as the last row. Coming on screen starts the
// Lab stores; leaving it stops what only the tab drives (the time scrub's and
// the ghost-load radar's sampling). While on screen it keeps the whisper
// status line current and feeds the ghost-load radar every new list of the
// busiest processes.
class LabTabView : public QWidget, public LabCardHost {
    Q_OBJECT
public:
    static constexpr int kSpacing = 14;
    static constexpr int kVerticalPadding = 14;
    static constexpr std::chrono::milliseconds kJumpDuration{250};

    static inline const QString kWhisperUnknown = QStringLiteral("—");
    static inline const QString kWhisperCloaked = QStringLiteral("Meeting cloak — menubar hushed");
    static inline const QString kWhisperOff = QStringLiteral("Whisper off — menubar always shows stats");
    static inline const QString kWhisperQuiet = QStringLiteral("Menubar: quiet (calm)");

    // The whisper status sentence; the meeting cloak wins over whisper mode.
    static QString whisperStatusText(bool cloaked, bool whisperOn, const WhisperState& state);
    // Present, discharging and below 25 %.
    static bool isLowBattery(bool present, bool charging, int levelPercent);

    explicit LabTabView(QWidget* parent = nullptr);
    // With other cards than the program's (tests).
    explicit LabTabView(const QList<LabCardEntry>& cards, QWidget* parent = nullptr);
    ~LabTabView() override;

    void showToast(const QString& text) override;
    void refreshWhisperStatus() override;

    const QString& whisperStatus() const { return m_whisperStatus; }
    QString toast() const;
    bool isOnScreen() const { return m_onScreen; }

    // Scrolls the card with this id to the top; again on every call.
    void jumpTo(const QString& id);
    // The card asked for and not scrolled to yet.
    const std::optional<QString>& jumpTarget() const { return m_jumpTarget; }

    QList<LabCardFrame*> cardFrames() const { return m_frames; }
    LabCardFrame* cardFrame(const QString& id) const;
    // The card with this id, when it is one of these.
    template <typename Card>
    Card* card(const QString& id) const {
        LabCardFrame* frame = cardFrame(id);
        return frame ? qobject_cast<Card*>(frame->card()) : nullptr;
    }
    LabHeader* header() const { return m_header; }
    LabStatusStrip* statusStrip() const { return m_strip; }
    LabTableOfContents* tableOfContents() const { return m_toc; }
    LabPresets* presets() const { return m_presets; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* page() const { return m_page; }
    RoleLabel* toastLabel() const { return m_toastLabel; }

    void feedGhostLoad(const QList<ProcessSnapshot>& processes);

Q_SIGNALS:
    void whisperStatusChanged();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildCards(const QList<LabCardEntry>& cards);
    void applyMetrics();
    void handleAppear();
    void handleDisappear();
    void scrollToJumpTarget();
    void syncToast();
    void refreshStrip();

    QScrollArea* m_scroll;
    QWidget* m_page;
    QVBoxLayout* m_column;
    LabHeader* m_header;
    LabStatusStrip* m_strip;
    LabTableOfContents* m_toc;
    LabPresets* m_presets;
    QList<LabCardFrame*> m_frames;
    RoleLabel* m_toastLabel;
    LabToast* m_toast;
    QString m_whisperStatus = kWhisperUnknown;
    std::optional<QString> m_jumpTarget;
    ScrollAnchor* m_anchor;
    bool m_onScreen = false;
};

}  // namespace vantle
