#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace vantle {

class AIChatModel;
class OpenRouterModelPickerSheet;
class SheetOverlay;

// Puts the OpenRouter model picker over the host's window while the chat
// model asks for it and the host is on screen, and takes it away when the
// model stops asking. Escape and a tap beside the sheet close it.
class OpenRouterModelPickerPresenter : public QObject {
    Q_OBJECT
public:
    OpenRouterModelPickerPresenter(AIChatModel& chat, QWidget* host);
    ~OpenRouterModelPickerPresenter() override;

    OpenRouterModelPickerSheet* sheet() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();

    AIChatModel& m_chat;
    QWidget* m_host;
    QPointer<SheetOverlay> m_overlay;
};

}  // namespace vantle
