/*
 * Builds an account card around two blocks, one for each sign-in state, and keeps it in step with
 * the auth store. Typing goes into the store's drafts, the buttons call the store, and the store's
 * change signals lead back to sync(), which copies its state into the fields, labels and buttons.
 * The card holds the store by reference and still writes to it while hiding, so the store must
 * outlive the card.
 */
#include "chat_ui/fq_ai_sign_in_card.h"

#include "chat/ai_provider.h"
#include "chat/fq_ai_auth_store.h"
#include "chat_ui/plate_field.h"
#include "settings/theme_palette.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/role_label.h"
#include "ui_kit/view_theme.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace vantle {

QString FQAISignInCard::signedInText(const QString& email) {
    return QStringLiteral("Signed in as ") + (email.isEmpty() ? QStringLiteral("your account") : email);
}

FQAISignInCard::FQAISignInCard(FQAIAuthStore& auth, QWidget* parent) : QWidget(parent), m_auth(auth) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new RoleLabel(kTitle, FontRole::label, QFont::DemiBold, RoleLabel::Tone::primary, this));
    auto* hint = new RoleLabel(kHint, FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    // Both blocks are built once and kept, and sync() shows one of them. What belongs to a single
    // state has to be a child of its block, since hiding the block is what hides it.
    m_signedInBlock = new QWidget(this);
    auto* signedIn = new QVBoxLayout(m_signedInBlock);
    signedIn->setContentsMargins(0, 0, 0, 0);
    signedIn->setSpacing(10);
    m_signedIn = new RoleLabel(QString(), FontRole::label, QFont::Normal, RoleLabel::Tone::primary, m_signedInBlock);
    m_signedIn->setWordWrap(true);
    signedIn->addWidget(m_signedIn);
    m_signOut = new PlainTextButton(
        QStringLiteral("Sign out"), FontRole::caption, [this] { m_auth.signOut(); }, m_signedInBlock);
    m_signOut->setTint([] { return ThemePalette::red(); });
    signedIn->addWidget(m_signOut, 0, Qt::AlignLeft);
    column->addWidget(m_signedInBlock);

    m_signedOutBlock = new QWidget(this);
    auto* signedOut = new QVBoxLayout(m_signedOutBlock);
    signedOut->setContentsMargins(0, 0, 0, 0);
    signedOut->setSpacing(10);
    m_email = new PlateField(QStringLiteral("Email"), {}, m_signedOutBlock);
    signedOut->addWidget(m_email);
    m_password = new PlateField(QStringLiteral("Password"), {.secret = true}, m_signedOutBlock);
    signedOut->addWidget(m_password);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // signIn() gets no arguments: the typed e-mail and password have already reached the store
    // through the textEdited connections below.
    m_signIn = new MinimalButton(
        QStringLiteral("Sign in"), [this] { m_auth.signIn(); }, QColor(), false, m_signedOutBlock);
    buttons->addWidget(m_signIn);
    m_createAccount = new PlainTextButton(
        QStringLiteral("Create account"), FontRole::caption, [this] { m_auth.signUp(); }, m_signedOutBlock);
    m_createAccount->setTint([this] { return ViewTheme::primaryText(this); });
    buttons->addWidget(m_createAccount);
    buttons->addStretch(1);
    signedOut->addLayout(buttons);
    column->addWidget(m_signedOutBlock);

    // Server texts, shown exactly as they came.
    m_error = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::custom, this);
    m_error->setColor(ThemePalette::red());
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    m_status = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, this);
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    // Like the error and status lines, the link is a child of the card and not of a block, so
    // signing in or out does not hide it.
    m_webApp = new PlainTextButton(
        QStringLiteral("Open fernquillAI"), FontRole::caption,
        [] { QDesktopServices::openUrl(QUrl(keyPageURL(AIProvider::fernquill))); }, this);
    m_webApp->setTint([] { return ViewTheme::accent(); });
    column->addWidget(m_webApp, 0, Qt::AlignLeft);

    // textEdited reports only the user's own edits. textChanged would also fire for text set from
    // code, so sync() would end up writing into the store it is copying from.
    connect(m_email->edit(), &QLineEdit::textEdited, this, [this](const QString& text) { m_auth.setEmailDraft(text); });
    connect(m_password->edit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_auth.setPasswordDraft(text); });
    // The braced list compiles only while these signals share one signature; one with other
    // parameters needs its own connect().
    for (auto changed : {&FQAIAuthStore::sessionChanged, &FQAIAuthStore::busyChanged, &FQAIAuthStore::emailDraftChanged,
                         &FQAIAuthStore::passwordDraftChanged, &FQAIAuthStore::formErrorChanged,
                         &FQAIAuthStore::statusMessageChanged}) {
        connect(&m_auth, changed, this, &FQAISignInCard::sync);
    }
    // The signals tell only of later changes, so the first state has to be fetched here; until
    // then both blocks count as visible and the labels are blank.
    sync();
}

void FQAISignInCard::sync() {
    const bool signedIn = m_auth.isSignedIn();
    m_signedInBlock->setVisible(signedIn);
    m_signedOutBlock->setVisible(!signedIn);
    m_signedIn->setText(signedInText(m_auth.signedInEmail()));
    m_email->setText(m_auth.emailDraft());
    m_password->setText(m_auth.passwordDraft());
    m_signIn->setText(m_auth.busy() ? QStringLiteral("Working\u2026") : QStringLiteral("Sign in"));
    // The two labels differ in width, so the layout is told to ask for the button's size again.
    m_signIn->updateGeometry();
    // Both buttons are off while the store is busy, so a second press cannot start another request
    // from this card.
    m_signIn->setDisabled(m_auth.busy());
    m_createAccount->setDisabled(m_auth.busy());
    m_error->setText(m_auth.formError());
    // A hidden line takes neither height nor spacing in the column, where an empty visible one
    // would leave a gap.
    m_error->setVisible(!m_auth.formError().isEmpty());
    m_status->setText(m_auth.statusMessage());
    m_status->setVisible(!m_auth.statusMessage().isEmpty());
}

// Only the store's draft is cleared here; the field follows through passwordDraftChanged and
// sync(). The e-mail draft is left as it is.
void FQAISignInCard::hideEvent(QHideEvent* event) {
    // A password typed and left is not kept for whoever opens the card next;
    // a minimised window is not a card put away.
    if (!event->spontaneous()) m_auth.setPasswordDraft(QString());
    QWidget::hideEvent(event);
}

}  // namespace vantle
