#pragma once

#include <QWidget>

namespace vantle {

// The agent's mark: a sparkle on a chip-coloured disc, 52 across.
class ChatLogo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDiameter = 52;
    explicit ChatLogo(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantle
