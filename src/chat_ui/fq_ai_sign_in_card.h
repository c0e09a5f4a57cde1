#pragma once

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace vantle {

class FQAIAuthStore;
class MinimalButton;
class PlainTextButton;
class PlateField;
class RoleLabel;

// The hosted assistant's account: e-mail and password with "Sign in" and
// "Create account" while signed out, the address and "Sign out" while signed
// in, the account's error and status lines, and a link to the web app. It
// keeps nothing of its own but the password never outlives its showing.
class FQAISignInCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("fernquillAI account");
    static inline const QString kHint = QStringLiteral(
        "Same email and password as fernquillAI on the web or Mac app. Guest chat works without signing in.");

    // "Signed in as " and the address, or "your account" without one.
    static QString signedInText(const QString& email);

    explicit FQAISignInCard(FQAIAuthStore& auth, QWidget* parent = nullptr);

    PlateField* emailField() const { return m_email; }
    PlateField* passwordField() const { return m_password; }
    MinimalButton* signInButton() const { return m_signIn; }
    PlainTextButton* createAccountButton() const { return m_createAccount; }
    PlainTextButton* signOutButton() const { return m_signOut; }
    PlainTextButton* webAppLink() const { return m_webApp; }
    RoleLabel* signedInLine() const { return m_signedIn; }
    RoleLabel* errorLine() const { return m_error; }
    RoleLabel* statusLine() const { return m_status; }
    QWidget* signedOutBlock() const { return m_signedOutBlock; }
    QWidget* signedInBlock() const { return m_signedInBlock; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void sync();

    FQAIAuthStore& m_auth;
    QWidget* m_signedOutBlock = nullptr;
    QWidget* m_signedInBlock = nullptr;
    PlateField* m_email = nullptr;
    PlateField* m_password = nullptr;
    MinimalButton* m_signIn = nullptr;
    PlainTextButton* m_createAccount = nullptr;
    RoleLabel* m_signedIn = nullptr;
    PlainTextButton* m_signOut = nullptr;
    RoleLabel* m_error = nullptr;
    RoleLabel* m_status = nullptr;
    PlainTextButton* m_webApp = nullptr;
};

}  // namespace vantle
