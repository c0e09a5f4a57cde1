/*
 * Builds the update block of a settings page once, in the constructor, and afterwards only refills
 * its labels. The texts that change come from one UpdateStatusStore, held by reference, so the
 * store must outlive the card. Five of its change signals lead to refresh(), which copies all
 * values over again. The check and the web page go out through UpdateChecker, while dismissing the
 * banner writes to the store and lets the resulting signal hide it. Showing the card asks the
 * store for fresh checksums.
 */
#include "settings_ui/update_card.h"

#include "foundation/build_channel.h"
#include "settings_ui/settings_page.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/role_label.h"
#include "ui_kit/view_theme.h"
#include "updater/update_checker.h"
#include "updater/update_presenter.h"
#include "updater/update_status_store.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantle {
namespace {

const QColor kBadgeGreen = QColor::fromRgbF(0.2f, 0.85f, 0.45f);

QString text(const char* key) { return SettingsPage::text(QString::fromLatin1(key)); }

// A rounded panel under its children, in one colour.
class TintedBox : public QWidget {
public:
    // The fill is a function, asked again at each paint, so a colour that depends on the theme can
    // change without the box being rebuilt.
    TintedBox(std::function<QColor()> fill, double radius, QWidget* parent)
        : QWidget(parent), m_fill(std::move(fill)), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill());
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    std::function<QColor()> m_fill;
    double m_radius;
};

// Works on its own copy, so the shared constants stay opaque. The alpha is replaced, not
// multiplied: 0.15 gives 15 % whatever the colour had before.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// Builds a label and value pair and hands the value label back through `value`, which is a
// reference to the caller's pointer member. The row is the parent of both labels and deletes them.
// The value starts empty and is filled by refresh().
QWidget* valueRow(const QString& label, RoleLabel*& value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    box->addWidget(new RoleLabel(label, FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, row));
    value = new RoleLabel(QString(), FontRole::caption, QFont::Medium, RoleLabel::Tone::primary, row);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch gives the value all the width the label leaves, and its right alignment then
    // puts the text at the card's edge.
    box->addWidget(value, 1);
    return row;
}

}  // namespace

// Creates every label that refresh() writes to. Two of them, m_installedSha and m_remoteSha, are
// assigned inside valueRow(), so refresh() may run only after both rows exist.
UpdateCard::UpdateCard(UpdateStatusStore& status, QWidget* parent) : QWidget(parent), m_status(status) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* channelRow = new QWidget(this);
    auto* channel = new QHBoxLayout(channelRow);
    channel->setContentsMargins(0, 0, 0, 0);
    channel->setSpacing(8);
    channel->addWidget(new RoleLabel(text("general.channel"), FontRole::caption, QFont::Normal,
                                     RoleLabel::Tone::secondary, channelRow));
    auto* badge = new TintedBox([] { return withAlpha(kBadgeGreen, 0.15); }, 9, channelRow);
    auto* badgeBox = new QHBoxLayout(badge);
    badgeBox->setContentsMargins(8, 3, 8, 3);
    auto* badgeText = new RoleLabel(QStringLiteral("Current"), FontRole::caption, QFont::Bold, RoleLabel::Tone::custom,
                                    badge);
    badgeText->setColor(kBadgeGreen);
    badgeBox->addWidget(badgeText);
    channel->addWidget(badge);
    // The stretch pushes the version to the right edge; the fixed 4 pixels after it keep a gap
    // when the stretch has shrunk to nothing.
    channel->addStretch(1);
    channel->addSpacing(4);
    auto* version = new RoleLabel(UpdateChecker::prettyVersion(BuildChannel::appVersion()), FontRole::caption,
                                  QFont::DemiBold, RoleLabel::Tone::primary, channelRow);
    version->setOpacity(0.85);
    channel->addWidget(version);
    column->addWidget(channelRow);

    m_lastCheck = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, this);
    column->addWidget(m_lastCheck);

    auto* buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(10);
    m_check = new MinimalButton(
        text("general.checkUpdates"), [this] { checkForUpdates(); }, QColor(), false, buttons);
    auto* site = new PlainTextButton(
        text("general.openSite"), FontRole::caption,
        [] {
            // The presenter is looked up at the click, not when the card is built, so one
            // installed later is still used. Without one the desktop opens the page.
            if (UpdatePresenter* presenter = UpdateChecker::presenter()) {
                presenter->openURL(UpdateChecker::productPageURL());
            } else {
                QDesktopServices::openUrl(UpdateChecker::productPageURL());
            }
        },
        buttons);
    site->setTint([] { return ViewTheme::accent(); });
    buttonRow->addWidget(m_check);
    buttonRow->addWidget(site);
    buttonRow->addStretch(1);
    column->addWidget(buttons);

    column->addWidget(valueRow(text("general.installedSha"), m_installedSha, this));
    column->addWidget(valueRow(text("general.remoteZipSha"), m_remoteSha, this));
    auto* note = new RoleLabel(QStringLiteral("Installed SHA is the local binary; remote is the published App ZIP hash "
                                              "from version.json (verified on update)."),
                               FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, this);
    note->setOpacity(0.85);
    note->setWordWrap(true);
    column->addWidget(note);

    // Built even when there is nothing to announce; refresh() only switches its visibility, so the
    // banner's pointers are valid for the card's whole life.
    m_banner = new TintedBox([] { return withAlpha(kBadgeGreen, 0.08); }, 8, this);
    auto* bannerColumn = new QVBoxLayout(m_banner);
    bannerColumn->setContentsMargins(10, 10, 10, 10);
    bannerColumn->setSpacing(6);
    auto* bannerHead = new QHBoxLayout;
    auto* bannerTitle = new RoleLabel(text("general.whatsNew"), FontRole::caption, QFont::Bold, RoleLabel::Tone::custom,
                                      m_banner);
    bannerTitle->setColor(kBadgeGreen);
    bannerHead->addWidget(bannerTitle);
    bannerHead->addStretch(1);
    // Changes the flag in the store and leaves the banner alone. It goes away when the store's
    // signal reaches refresh(), which keeps the two in step.
    m_dismiss = new PlainTextButton(
        text("general.whatsNew.dismiss"), FontRole::caption, [this] { m_status.setShowWhatsNewBanner(false); },
        m_banner);
    bannerHead->addWidget(m_dismiss);
    bannerColumn->addLayout(bannerHead);
    m_bannerText = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, m_banner);
    m_bannerText->setWordWrap(true);
    bannerColumn->addWidget(m_bannerText);
    column->addWidget(m_banner);

    // The list compiles because the five signals have the same type; one with other parameters
    // needs a connect of its own. With the card as receiver, Qt drops the connections when it is
    // destroyed.
    for (auto signal : {&UpdateStatusStore::lastCheckLabelChanged, &UpdateStatusStore::installedBinaryShaChanged,
                        &UpdateStatusStore::remoteZipShaShortChanged, &UpdateStatusStore::whatsNewTextChanged,
                        &UpdateStatusStore::showWhatsNewBannerChanged}) {
        connect(&m_status, signal, this, &UpdateCard::refresh);
    }
    // The signals tell only of later changes, so the values the store already holds are fetched
    // here.
    refresh();
}

void UpdateCard::checkForUpdates() { UpdateChecker::checkNow(); }

void UpdateCard::refresh() {
    m_lastCheck->setText(m_status.lastCheckLabel());
    m_installedSha->setText(m_status.installedBinarySha());
    m_remoteSha->setText(m_status.remoteZipShaShort());
    m_bannerText->setText(m_status.whatsNewText());
    // Both the flag and the text can flip the result, which is why both signals are connected: a
    // set flag with an empty text stays hidden until the text arrives.
    m_banner->setVisible(showsBanner(m_status.showWhatsNewBanner(), m_status.whatsNewText()));
}

void UpdateCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The panel's tint is the text colour at 4 %, so it follows the theme along with the text.
    painter.setBrush(withAlpha(ViewTheme::primaryText(this), 0.04));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

// Runs again whenever Qt shows the card after it was hidden, not just the first time.
void UpdateCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The checksum block refreshes each time it is shown.
    m_status.refreshChecksums();
}

QString UpdateCard::lastCheckText() const { return m_lastCheck->text(); }
QString UpdateCard::installedShaText() const { return m_installedSha->text(); }
QString UpdateCard::remoteShaText() const { return m_remoteSha->text(); }
// isHidden() reports the banner's own state. isVisible() would also be false while the card or its
// page is not on screen.
bool UpdateCard::bannerShown() const { return !m_banner->isHidden(); }
QString UpdateCard::bannerText() const { return m_bannerText->text(); }

}  // namespace vantle
