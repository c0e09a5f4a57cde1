/*
 * Checks the fixed list of interface fonts and the search that feeds the font picker. Lookups by
 * id fall back to a default font, while listing combines a search text, a category and the user's
 * favourites. Results are compared by label and in order, so sorting is tested together with
 * matching.
 */
#include "settings/ui_font_catalog.h"

#include "support/desktop_locale.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Keeps the order of the list, which the listing tests depend on.
QStringList labels(const QList<UIFontCatalog::Choice>& choices) {
    QStringList result;
    for (const auto& c : choices) result << c.label;
    return result;
}

TEST(UIFontCatalog, FiftySixUniqueChoicesInFiveFamilies) {
    const auto& all = UIFontCatalog::allChoices();
    ASSERT_EQ(all.size(), 56);
    EXPECT_EQ(all.first(),
              (UIFontCatalog::Choice{"VarelaRound", "Varela Round", "Varela Round", UIFontCategory::sans}));
    EXPECT_EQ(all.last().id, "Exo2");
    QSet<QString> ids;
    QHash<UIFontCategory, int> perCategory;
    QStringList familyDiffers;
    for (const auto& c : all) {
        ids.insert(c.id);
        EXPECT_FALSE(c.id.contains(' ')) << c.id.toStdString();
        ++perCategory[c.category];
        if (c.family != c.label) familyDiffers << c.family;
    }
    // A repeated id would make the set smaller than the list. The category counts below add up to
    // the same total: 28 + 8 + 9 + 7 + 4 = 56.
    EXPECT_EQ(ids.size(), 56);
    EXPECT_EQ(perCategory.value(UIFontCategory::sans), 28);
    EXPECT_EQ(perCategory.value(UIFontCategory::serif), 8);
    EXPECT_EQ(perCategory.value(UIFontCategory::display), 9);
    EXPECT_EQ(perCategory.value(UIFontCategory::script), 7);
    EXPECT_EQ(perCategory.value(UIFontCategory::mono), 4);
    // Only these two fonts have a family name that differs from the label shown. They are expected
    // in catalogue order.
    EXPECT_EQ(familyDiffers, QStringList({"Outfit Thin", "Quicksand Light"}));
    EXPECT_EQ(QSet<UIFontCatalog::Choice>(all.begin(), all.end()).size(), 56);
}

TEST(UIFontCatalog, ChoiceByExactIdElseTheDefault) {
    EXPECT_EQ(UIFontCatalog::choice("Quicksand").family, "Quicksand Light");
    // Ids are neither trimmed nor matched without case: "quicksand" and "VarelaRound " both give
    // the default font.
    for (const char* id : {"quicksand", "", "Comic Sans", "VarelaRound "}) {
        EXPECT_EQ(UIFontCatalog::choice(id).id, "VarelaRound") << id;
    }
}

TEST(UIFontCatalog, PickerListing) {
    using C = UIFontCategory;
    // The search looks in label, family and id: "thin" finds Outfit through "Outfit Thin", and
    // "ptsans" finds the id although the label has a space. Favourites lead only in the category
    // for all fonts, and are sorted among themselves: PTSans and FiraSans are listed as Fira Sans,
    // PT Sans.
    struct Case {
        const char* name;
        QString search;
        C category;
        QStringList favorites;
        QStringList expected;  // labels; empty with a count below means "check the count only"
        int count;
    };
    // clang-format off
    const Case cases[] = {
        {"mono searches names, not categories", "mono", C::all, {}, {"IBM Plex Mono", "JetBrains Mono", "Space Mono"}, 3},
        {"through the family", "thin", C::all, {}, {"Outfit"}, 1},
        {"trimmed, case-insensitive", "  GARAMOND \n", C::all, {}, {"Cormorant Garamond", "EB Garamond"}, 2},
        {"through the id", "ptsans", C::all, {}, {"PT Sans"}, 1},
        {"favourites come first", "sans", C::all, {"PTSans", "FiraSans"},
         {"Fira Sans", "PT Sans", "DM Sans", "IBM Plex Sans", "Josefin Sans", "Noto Sans", "Nunito Sans", "Open Sans",
          "Plus Jakarta Sans", "Source Sans 3", "Work Sans"}, 11},
        {"no precedence in a family category", "", C::mono, {"SpaceMono"},
         {"IBM Plex Mono", "Inconsolata", "JetBrains Mono", "Space Mono"}, 4},
        {"favourites only, unknown ids match nothing", "", C::favorites, {"Lato", "NotAFont", "Anton"},
         {"Anton", "Lato"}, 2},
        {"no favourites", "", C::favorites, {}, {}, 0},
        {"category and text both", "a", C::script, {}, {"Caveat", "Dancing Script", "Great Vibes", "Pacifico", "Permanent Marker", "Satisfy"}, 6},
        {"nothing matches", "zzz", C::all, {"Lato"}, {}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto listed = UIFontCatalog::choices(c.search, c.category, c.favorites);
        EXPECT_EQ(labels(listed), c.expected);
        EXPECT_EQ(listed.size(), c.count);
    }
}

// A Turkish keyboard gives "İ" for a capital i: the search finds Inter whichever i was typed.
TEST(UIFontCatalog, ATurkishSearchFindsTheFontWhicheverITheKeyboardGave) {
    // Stays in force until the end of the test, so every search below runs under Turkish rules.
    const test::DesktopLocale turkish(QStringLiteral("tr_TR"));
    // Plain Unicode lower-casing turns İ into an i with a combining dot, and ı stays dotless.
    // Neither would match the i in Inter without further folding.
    for (const char* search : {"İNTER", "İnter", "INTER", "inter", "ınter", " İNTER\n"}) {
        EXPECT_EQ(labels(UIFontCatalog::choices(QString::fromUtf8(search), UIFontCategory::all, {})),
                  QStringList{"Inter"})
            << search;
    }
    EXPECT_EQ(labels(UIFontCatalog::choices(QStringLiteral("İBM"), UIFontCategory::mono, {})),
              QStringList{"IBM Plex Mono"});
}

TEST(UIFontCatalog, BlankSearchListsAllWithFavouritesFirst) {
    const auto listed = UIFontCatalog::choices(" ", UIFontCategory::all, {"Roboto", "Anton"});
    ASSERT_EQ(listed.size(), 56);
    // The favourites were given as Roboto, Anton but come out alphabetically, before the first of
    // the other fonts.
    EXPECT_EQ(labels(listed.mid(0, 3)), QStringList({"Anton", "Roboto", "Archivo Black"}));
    // Skips the two favourites, since the alphabet starts again after them. The remaining 54
    // labels must be in order without regard to case.
    const QStringList rest = labels(listed.mid(2));
    for (int i = 1; i < rest.size(); ++i) {
        EXPECT_LE(rest[i - 1].compare(rest[i], Qt::CaseInsensitive), 0) << rest[i].toStdString();
    }
}

}  // namespace
}  // namespace vantle
