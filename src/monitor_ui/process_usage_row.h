#pragma once

#include "sampling/process_snapshot.h"
#include "tools/process_actions.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QMessageBox>

namespace vantle {

class PlainTextButton;
class RoleLabel;

// Which reading a process row emphasises.
enum class ProcessHighlight { cpu, memory };

// One process of a top list: name and pid, the emphasised reading and the
// other one small, and under them the actions: "Why hot?" in a prerelease
// build; "Copy PID", "Reveal" and "Quit" (a confirmed signal) in Developer Mode.
class ProcessUsageRow : public QWidget {
    Q_OBJECT
public:
    struct Values {
        QString first;
        QColor firstColor;
        // As wide as the first reading gets in most rows: it keeps that width.
        QString firstWidest;
        QString second;
        int secondWidth;
    };
    static Values valuesFor(const ProcessSnapshot& process, ProcessHighlight highlight);
    static QStringList actionsFor(bool prerelease, bool developerMode);
    // "Quit clang?": the confirmation's question.
    static QString quitTitle(const ProcessSnapshot& process);
    static inline const QString kQuitMessage = QStringLiteral(
        "Developer Mode only. Prefer SIGTERM first. Force quit can lose unsaved work.");

    ProcessUsageRow(const ProcessSnapshot& process, ProcessHighlight highlight, QWidget* parent = nullptr);

    const ProcessSnapshot& snapshot() const { return m_process; }
    // New readings of the same process: a confirmation answers for the
    // process it was opened for.
    void setSnapshot(const ProcessSnapshot& process);
    // Another process in this row, as a row built for it would show it. Not
    // while the quit confirmation is open.
    void showProcess(const ProcessSnapshot& process);

    // The titles of the action buttons shown now, in order.
    QStringList visibleActions() const;
    PlainTextButton* action(const QString& title) const;
    // The quit confirmation while it is open.
    QMessageBox* quitConfirmation() const { return m_confirm; }
    // What the last signal came to, when it was refused or failed; empty otherwise.
    QString outcomeText() const;

    // The actions' work, for the buttons and the confirmation.
    void confirmQuit();
    void finishQuit(bool force);

private:
    void applyDeveloperMode();
    void showOutcome(const ProcessActions::Result& result);

    ProcessSnapshot m_process;
    ProcessHighlight m_highlight;
    RoleLabel* m_name;
    RoleLabel* m_pid;
    RoleLabel* m_first;
    RoleLabel* m_second;
    QList<PlainTextButton*> m_actions;
    QWidget* m_actionRow;
    RoleLabel* m_outcome;
    QPointer<QMessageBox> m_confirm;
};

}  // namespace vantle
