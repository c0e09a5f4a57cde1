/*
 * Composes a short verse on request and offers to copy it. compose keeps the text in m_haikuText,
 * and copyHaiku takes it from there, so the clipboard gets the verse on the card and not a new
 * one.
 */
#include "lab_ui/lab_haiku_card.h"

#include "lab/heat_haiku.h"
#include "lab_ui/lab_card_host.h"
#include "lab_ui/lab_card_rows.h"
#include "platform/pasteboard.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantle {

LabHaikuCard::LabHaikuCard(LabCardHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
    QVBoxLayout* column = LabCardRows::column(this);
    column->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.haiku"))));
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.haiku.hint"))));
    m_verse = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::custom);
    m_verse->setColor(ThemePalette::purple());
    m_verse->setWordWrap(true);
    // Verse and Copy button start hidden, and the layout leaves no room for them until compose has
    // produced text.
    m_verse->hide();
    column->addWidget(m_verse);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(new MinimalButton(QStringLiteral("Compose"), [this] { compose(); }));
    m_copy = new MinimalButton(QStringLiteral("Copy"), [this] { copyHaiku(); });
    m_copy->hide();
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void LabHaikuCard::compose() {
    m_haikuText = HeatHaiku::compose();
    m_verse->setText(m_haikuText);
    // Both follow the same test, so an empty result also takes Copy away and there is no button
    // for copying nothing.
    m_verse->setVisible(!m_haikuText.isEmpty());
    m_copy->setVisible(!m_haikuText.isEmpty());
}

// The toast depends on the pasteboard's result, so a failed copy is not confirmed.
void LabHaikuCard::copyHaiku() {
    // Through the tab's toast, which expires like every other confirmation.
    if (platform::Pasteboard::setString(m_haikuText)) m_host.showToast(QStringLiteral("Haiku copied"));
}

}  // namespace vantle
