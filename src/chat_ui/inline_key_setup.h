#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace vantle {

class AIChatModel;
class AIProviderPicker;
class ChatLabel;
class PressableView;
class RoleLabel;

// What the chat shows while its provider cannot be used yet: the provider
// picker and, in the popover, a key field with "Save Key" (or "Enable" for a
// local server) and a link to the main window's API page; in the main window
// one button to that page. While the provider's stored key is still being
// read it offers no setup, only says so; below, why the keyring failed, or
// that it is still awaited. It holds no state: the key typed is the chat
// model's draft. The padding (12 compact, else 24) is its own.
class InlineKeySetup : public QWidget {
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("Pick a plate, then save a key if it needs one.");
    static inline const QString kMainWindowLink = QStringLiteral("Open main window \u2192 API");
    static inline const QString kOpenAPISetup = QStringLiteral("Open API Setup");
    static inline const QString kReadingTitle = QStringLiteral("Reading saved keys\u2026");
    static inline const QString kReadingHint = QStringLiteral("Waiting for the keyring to answer.");
    static inline const QString kKeyringBusy = QStringLiteral("Waiting for the keyring\u2026");

    static int padding(bool compact) { return compact ? 12 : 24; }
    // "Set up " and the provider's name.
    static QString title(const QString& providerName);

    // `onOpenAPISetup` switches the Chat tab to its API page (main window
    // only); `openMainWindow` asks for that page in the main window (popover).
    InlineKeySetup(AIChatModel& chat, bool compact, std::function<void()> onOpenAPISetup,
                   std::function<void()> openMainWindow, QWidget* parent = nullptr);

    ChatLabel* titleLabel() const { return m_title; }
    ChatLabel* hintLabel() const { return m_hint; }
    // The keyring's failure, or that it is awaited; hidden when all is well.
    RoleLabel* keysStateLabel() const { return m_keysState; }
    AIProviderPicker* picker() const { return m_picker; }
    // Compact only; the key field's plate is hidden for a provider that takes no key.
    QLineEdit* keyField() const { return m_keyField; }
    QWidget* keyPlate() const { return m_keyPlate; }
    PressableView* saveButton() const { return m_save; }
    PressableView* mainWindowLink() const { return m_mainWindowLink; }
    PressableView* openAPISetupButton() const { return m_openAPISetup; }

private:
    void sync();

    AIChatModel& m_chat;
    const bool m_compact;
    ChatLabel* m_title = nullptr;
    ChatLabel* m_hint = nullptr;
    RoleLabel* m_keysState = nullptr;
    AIProviderPicker* m_picker = nullptr;
    QWidget* m_keyPlate = nullptr;
    QLineEdit* m_keyField = nullptr;
    PressableView* m_save = nullptr;
    PressableView* m_mainWindowLink = nullptr;
    PressableView* m_openAPISetup = nullptr;
};

}  // namespace vantle
