/*
 * Checks that the update card follows its status store: checksums, last check and the "what's new"
 * banner. The first test gives the card a store of its own, while the second goes through the
 * General page and the shared store.
 */
#include "settings_ui/update_card.h"

#include "platform/user_defaults.h"
#include "settings/settings_keys.h"
#include "settings_ui/settings_general_section.h"
#include "ui_kit/plain_text_button.h"
#include "updater/update_status_store.h"

#include "support/defaults_sandbox.h"
#include "support/event_loop.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

class UpdateCardTest : public test::DefaultsSandbox {};

TEST_F(UpdateCardTest, ShowsTheStoresValuesAndTheBannerOnlyWithATextAndItsFlag) {
    UpdateStatusStore status;
    UpdateCard card(status);
    card.show();
    EXPECT_EQ(card.lastCheckText(), "Never checked");
    EXPECT_EQ(card.remoteShaText(), "—");
    EXPECT_FALSE(card.bannerShown());
    // A lone "…" stands there until the event loop has run; the value that replaces it still ends
    // in "…".
    ASSERT_TRUE(test::spinUntil([&] { return card.installedShaText() != "…"; })) << "refreshed when shown";
    EXPECT_TRUE(card.installedShaText().endsWith("…"));

    defaults().setString(SettingsKeys::updateRemoteZipSha, "0123456789");
    status.refreshChecksums();
    EXPECT_EQ(card.remoteShaText(), "0123456789");

    // Flag and text are set one after the other to show that the flag alone is not enough.
    status.setShowWhatsNewBanner(true);
    EXPECT_FALSE(card.bannerShown()) << "no text, no banner";
    status.applyWhatsNew(QString("• New"));
    EXPECT_TRUE(card.bannerShown());
    EXPECT_EQ(card.bannerText(), "• New");
    QTest::mouseClick(card.dismissButton(), Qt::LeftButton);
    EXPECT_FALSE(status.showWhatsNewBanner());
    EXPECT_FALSE(card.bannerShown());
    // The cache stays, so the next load brings the banner back.
    status.loadWhatsNew();
    EXPECT_TRUE(card.bannerShown());
}

TEST_F(UpdateCardTest, TheGeneralPageOpensOnTheCardAndLoadsTheNoteEachTimeItIsShown) {
    // The banner shows only what follows the bar: "• cached". The flag is cleared before the page
    // exists, so finding it set afterwards proves that showing the page loaded the note.
    defaults().setString(SettingsKeys::updateWhatsNewCache, "v1.5.8|• cached");
    UpdateStatusStore::shared().setShowWhatsNewBanner(false);
    SettingsGeneralSection page;
    ASSERT_NE(page.updateCard(), nullptr);
    page.show();
    EXPECT_TRUE(UpdateStatusStore::shared().showWhatsNewBanner());
    EXPECT_TRUE(page.updateCard()->bannerShown());
    EXPECT_EQ(page.updateCard()->bannerText(), "• cached");
}

}  // namespace
}  // namespace vantle
