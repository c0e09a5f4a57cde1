#pragma once

#include "ui_kit/font_role.h"

#include <QWidget>

namespace vantle {

class RoleLabel;

// The pulsing dot and "Live" of the Monitor tab's headers; a tap anywhere on
// the row reveals the hidden alert.
class LiveIndicator : public QWidget {
    Q_OBJECT
public:
    LiveIndicator(FontRole role, int spacing, double opacity, QWidget* parent = nullptr);

    RoleLabel* label() const { return m_label; }

private:
    RoleLabel* m_label;
};

}  // namespace vantle
