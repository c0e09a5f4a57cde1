#pragma once

#include "chat/ai_provider.h"

#include <QList>
#include <QScrollArea>

namespace vantle {

class AIChatModel;
class ProviderChip;

// Every provider as a chip with its status dot, in one row that scrolls
// sideways when it does not fit; a tap selects that provider in the model.
class AIProviderPicker : public QScrollArea {
    Q_OBJECT
public:
    explicit AIProviderPicker(AIChatModel& chat, QWidget* parent = nullptr);

    const QList<ProviderChip*>& chips() const { return m_chips; }
    ProviderChip* chip(AIProvider provider) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void syncSelection();
    void syncStatuses();

    AIChatModel& m_chat;
    QList<ProviderChip*> m_chips;
};

}  // namespace vantle
