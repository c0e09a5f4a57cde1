#pragma once

#include <QWidget>

namespace vantle {

class RoleLabel;

// The Lab's title block: the flask, "Lab", the EXPERIMENTAL badge and the
// version tag on one line; the subtitle under it, wrapped.
class LabHeader : public QWidget {
    Q_OBJECT
public:
    static inline const QString kBadge = QStringLiteral("EXPERIMENTAL");

    explicit LabHeader(QWidget* parent = nullptr);

    RoleLabel* title() const { return m_title; }
    RoleLabel* version() const { return m_version; }
    RoleLabel* subtitle() const { return m_subtitle; }

private:
    void applyLanguage();

    RoleLabel* m_title;
    RoleLabel* m_version;
    RoleLabel* m_subtitle;
};

}  // namespace vantle
