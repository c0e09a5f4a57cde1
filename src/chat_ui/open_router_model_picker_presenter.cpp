/*
 * Keeps the picker's overlay in step with two conditions: the chat model's show flag and the
 * host's visibility. The model's signal and the host's show and hide events both lead to sync(),
 * which compares the wanted state with whether an overlay exists, then builds or deletes it. A
 * dismissal goes through the model: it clears the flag, and the overlay goes once the model
 * reports the change.
 */
#include "chat_ui/open_router_model_picker_presenter.h"

#include "chat/ai_chat_model.h"
#include "chat_ui/open_router_model_picker_sheet.h"
#include "ui_kit/sheet_overlay.h"

#include <QEvent>
#include <QLineEdit>
#include <QWidget>

namespace vantle {

OpenRouterModelPickerPresenter::OpenRouterModelPickerPresenter(AIChatModel& chat, QWidget* host)
    : QObject(host), m_chat(chat), m_host(host) {
    host->installEventFilter(this);
    connect(&m_chat, &AIChatModel::showOpenRouterModelPickerChanged, this, &OpenRouterModelPickerPresenter::sync);
}

OpenRouterModelPickerPresenter::~OpenRouterModelPickerPresenter() {
    // The overlay lives on the window, which may outlast the host.
    delete m_overlay;
}

OpenRouterModelPickerSheet* OpenRouterModelPickerPresenter::sheet() const {
    // The cast holds because sync() is the one place that fills m_overlay, and it builds it around
    // this sheet type.
    return m_overlay ? static_cast<OpenRouterModelPickerSheet*>(m_overlay->content()) : nullptr;
}

bool OpenRouterModelPickerPresenter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) sync();
    return QObject::eventFilter(watched, event);
}

void OpenRouterModelPickerPresenter::sync() {
    const bool wanted = m_chat.showOpenRouterModelPicker() && m_host->isVisible();
    // Repeated signals end here. The QPointer turns null if the window destroys the overlay first,
    // so that case counts as "no overlay".
    if (wanted == bool(m_overlay)) return;
    if (!wanted) {
        delete m_overlay;
        return;
    }
    SheetOverlay::Style style;
    style.backdrop = QColor(0, 0, 0, 89);
    style.dismissOnBackdropTap = true;
    style.dismissOnEscape = true;
    style.maximumWidth = OpenRouterModelPickerSheet::kPreferredWidth;
    auto* sheet = new OpenRouterModelPickerSheet(m_chat);
    m_overlay = new SheetOverlay(sheet, style, m_host->window());
    connect(m_overlay, &SheetOverlay::dismissRequested, this, [this] { m_chat.setShowOpenRouterModelPicker(false); });
    sheet->show();
    sheet->searchField()->setFocus();
}

}  // namespace vantle
