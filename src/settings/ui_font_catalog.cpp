/*
 * Holds the fixed table of selectable fonts and answers two questions from it: which entry belongs
 * to a stored id, and which entries the picker lists for a search, a category and the favourites.
 * Both lookups read the same table, which is built once and not changed afterwards. Results are
 * returned as copies, so callers may keep or reorder them freely.
 */
#include "settings/ui_font_catalog.h"

#include "foundation/text_search.h"

#include <QCollator>
#include <QHashFunctions>

#include <algorithm>

namespace vantle {

// The first row doubles as the fallback of choice(), so it has to stay the entry whose id is
// defaultID. A new row at the top would silently change the default font.
const QList<UIFontCatalog::Choice>& UIFontCatalog::allChoices() {
    // Each row gives id, family, label and category in that order. Family and label can differ:
    // Outfit has the family "Outfit Thin" and Quicksand has "Quicksand Light", while their labels
    // are the short names.
    static const QList<Choice> choices{
        {"VarelaRound", "Varela Round", "Varela Round", UIFontCategory::sans},
        {"EBGaramond", "EB Garamond", "EB Garamond", UIFontCategory::serif},
        {"Audiowide", "Audiowide", "Audiowide", UIFontCategory::display},
        {"Caveat", "Caveat", "Caveat", UIFontCategory::script},
        {"Roboto", "Roboto", "Roboto", UIFontCategory::sans},
        {"OpenSans", "Open Sans", "Open Sans", UIFontCategory::sans},
        {"Lato", "Lato", "Lato", UIFontCategory::sans},
        {"Montserrat", "Montserrat", "Montserrat", UIFontCategory::sans},
        {"Poppins", "Poppins", "Poppins", UIFontCategory::sans},
        {"Inter", "Inter", "Inter", UIFontCategory::sans},
        {"Nunito", "Nunito", "Nunito", UIFontCategory::sans},
        {"NunitoSans", "Nunito Sans", "Nunito Sans", UIFontCategory::sans},
        {"Raleway", "Raleway", "Raleway", UIFontCategory::sans},
        {"Oswald", "Oswald", "Oswald", UIFontCategory::display},
        {"Merriweather", "Merriweather", "Merriweather", UIFontCategory::serif},
        {"PlayfairDisplay", "Playfair Display", "Playfair Display", UIFontCategory::serif},
        {"SourceSans3", "Source Sans 3", "Source Sans 3", UIFontCategory::sans},
        {"Ubuntu", "Ubuntu", "Ubuntu", UIFontCategory::sans},
        {"Rubik", "Rubik", "Rubik", UIFontCategory::sans},
        {"WorkSans", "Work Sans", "Work Sans", UIFontCategory::sans},
        {"FiraSans", "Fira Sans", "Fira Sans", UIFontCategory::sans},
        {"NotoSans", "Noto Sans", "Noto Sans", UIFontCategory::sans},
        {"NotoSerif", "Noto Serif", "Noto Serif", UIFontCategory::serif},
        {"PTSans", "PT Sans", "PT Sans", UIFontCategory::sans},
        {"PTSerif", "PT Serif", "PT Serif", UIFontCategory::serif},
        {"LibreBaskerville", "Libre Baskerville", "Libre Baskerville", UIFontCategory::serif},
        {"CrimsonText", "Crimson Text", "Crimson Text", UIFontCategory::serif},
        {"CormorantGaramond", "Cormorant Garamond", "Cormorant Garamond", UIFontCategory::serif},
        {"SpaceGrotesk", "Space Grotesk", "Space Grotesk", UIFontCategory::sans},
        {"DMSans", "DM Sans", "DM Sans", UIFontCategory::sans},
        {"Outfit", "Outfit Thin", "Outfit", UIFontCategory::sans},
        {"Manrope", "Manrope", "Manrope", UIFontCategory::sans},
        {"PlusJakartaSans", "Plus Jakarta Sans", "Plus Jakarta Sans", UIFontCategory::sans},
        {"JosefinSans", "Josefin Sans", "Josefin Sans", UIFontCategory::sans},
        {"Comfortaa", "Comfortaa", "Comfortaa", UIFontCategory::sans},
        {"Quicksand", "Quicksand Light", "Quicksand", UIFontCategory::sans},
        {"Pacifico", "Pacifico", "Pacifico", UIFontCategory::script},
        {"DancingScript", "Dancing Script", "Dancing Script", UIFontCategory::script},
        {"GreatVibes", "Great Vibes", "Great Vibes", UIFontCategory::script},
        {"Satisfy", "Satisfy", "Satisfy", UIFontCategory::script},
        {"PermanentMarker", "Permanent Marker", "Permanent Marker", UIFontCategory::script},
        {"Bangers", "Bangers", "Bangers", UIFontCategory::display},
        {"Lobster", "Lobster", "Lobster", UIFontCategory::script},
        {"Righteous", "Righteous", "Righteous", UIFontCategory::display},
        {"Orbitron", "Orbitron", "Orbitron", UIFontCategory::display},
        {"PressStart2P", "Press Start 2P", "Press Start 2P", UIFontCategory::display},
        {"SpaceMono", "Space Mono", "Space Mono", UIFontCategory::mono},
        {"Inconsolata", "Inconsolata", "Inconsolata", UIFontCategory::mono},
        {"JetBrainsMono", "JetBrains Mono", "JetBrains Mono", UIFontCategory::mono},
        {"IBMPlexSans", "IBM Plex Sans", "IBM Plex Sans", UIFontCategory::sans},
        {"IBMPlexMono", "IBM Plex Mono", "IBM Plex Mono", UIFontCategory::mono},
        {"BebasNeue", "Bebas Neue", "Bebas Neue", UIFontCategory::display},
        {"Anton", "Anton", "Anton", UIFontCategory::display},
        {"ArchivoBlack", "Archivo Black", "Archivo Black", UIFontCategory::display},
        {"Barlow", "Barlow", "Barlow", UIFontCategory::sans},
        {"Exo2", "Exo 2", "Exo 2", UIFontCategory::sans},
    };
    return choices;
}

// The comparison is case-sensitive, so "Roboto" finds its row while "roboto" or an empty id gives
// the first row, Varela Round.
UIFontCatalog::Choice UIFontCatalog::choice(const QString& id) {
    const QList<Choice>& all = allChoices();
    const auto found = std::find_if(all.begin(), all.end(), [&id](const Choice& c) { return c.id == id; });
    // constFirst() needs a list with at least one entry, which the fixed table provides.
    return found != all.end() ? *found : all.constFirst();
}

// Filters the table by category and search text, then sorts what is left. An empty list is a
// normal result, for example for `favorites` when no favourite is set.
QList<UIFontCatalog::Choice> UIFontCatalog::choices(const QString& search, UIFontCategory category,
                                                    const QStringList& favorites) {
    const TextSearch query(search);
    // These two values are not the category of any row, so the plain equality test below would
    // keep nothing for them; they get their own rules there and in the sort.
    const bool filterOnly = category == UIFontCategory::all || category == UIFontCategory::favorites;
    QList<Choice> kept;
    for (const Choice& c : allChoices()) {
        bool inCategory = c.category == category;
        if (category == UIFontCategory::all) inCategory = true;
        // Favourites are matched by id. An id in the list that the table does not know has no
        // effect, because the loop walks the table and not the favourites.
        if (category == UIFontCategory::favorites) inCategory = favorites.contains(c.id);
        // One matching field is enough. "thin" finds Outfit through its family, and "sourcesans"
        // finds Source Sans 3 through its id, since the label has spaces.
        const bool matches = query.matches(c.label) || query.matches(c.family) || query.matches(c.id);
        if (inCategory && matches) kept.append(c);
    }
    QCollator collator;
    // Letter case does not decide the order: Dancing Script comes before DM Sans, although plain
    // character codes would put the capital M first.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps table order for labels that compare equal.
    std::stable_sort(kept.begin(), kept.end(), [&](const Choice& a, const Choice& b) {
        if (filterOnly) {
            const bool aFavorite = favorites.contains(a.id);
            // When just one of the two is a favourite, that one goes first in either argument
            // order, which keeps the comparison consistent as the sort requires. With Roboto as
            // the only favourite, `all` lists Roboto before Anton and the rest by label. Under a
            // real category such as `serif` this step is skipped, and favourites stay in label
            // order.
            if (aFavorite != favorites.contains(b.id)) return aFavorite;
        }
        return collator.compare(a.label, b.label) < 0;
    });
    return kept;
}

// Covers the same four fields as the defaulted operator==, so equal choices hash alike, as QHash
// and QSet require.
size_t qHash(const UIFontCatalog::Choice& choice, size_t seed) {
    return qHashMulti(seed, choice.id, choice.family, choice.label, static_cast<int>(choice.category));
}

}  // namespace vantle
