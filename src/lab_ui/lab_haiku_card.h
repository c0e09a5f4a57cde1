#pragma once

#include <QString>
#include <QWidget>

namespace vantle {

class LabCardHost;
class MinimalButton;
class RoleLabel;

// Composes a heat haiku from the live readings and copies it. The verse
// stays until the next compose; "Copy" appears once there is one.
class LabHaikuCard : public QWidget {
    Q_OBJECT
public:
    explicit LabHaikuCard(LabCardHost& host, QWidget* parent = nullptr);

    const QString& haikuText() const { return m_haikuText; }
    void compose();
    void copyHaiku();

    RoleLabel* verse() const { return m_verse; }
    MinimalButton* copyButton() const { return m_copy; }

private:
    LabCardHost& m_host;
    QString m_haikuText;
    RoleLabel* m_verse;
    MinimalButton* m_copy;
};

}  // namespace vantle
