// The offline assistant's rows about the maker and its other products.
#include "chat/fernquill_ai_kb.h"

namespace vantle {

// Terms are compared with the normalized question as whole words, so a misspelling is found only
// if it has an entry here, and every term must already be in normalized form. Weights work against
// confidentScore, which is 4: a term of 4 or more answers alone, while one of 2 or 3 needs another
// beside it. "developer" alone scores 3 and only suggests maker.about; "developer team" scores 6
// and answers.
QList<FernquillAIIntent> FernquillAIKB::makerRows() {
    // Phrases outweigh the bare name so that the narrower row wins: "install tidewell" gives
    // tidewell.install 8 and tidewell.what 4, so the second is listed as related. On equal scores
    // the priority decides, here 60 before 55 before 50, and then the id, which should stay
    // unique.
    return {
        {"maker.about",
         "maker",
         "Who makes Vantle?",
         50,
         "Vantle is made by a small independent team that builds free tools for people who like to know what "
         "their computer is doing: Vantle, its battery companion Tidewell, and fernquillAI.\n\n"
         "Everything is on the Vantle page, with the release archives and the source.",
         {{"who makes", 8},     {"who made", 8},  {"who built", 8},   {"who wrote", 8},  {"who created", 8},
          {"who develops", 8},  {"developer", 3}, {"devleoper", 3},   {"developers", 3}, {"maker", 3},
          {"amker", 3},         {"author", 3},    {"auhtor", 3},      {"team", 3},       {"company", 3},
          {"compnay", 3},       {"creator", 3},   {"contact", 3},     {"conatct", 3},    {"support", 2},
          {"donate", 3},        {"donation", 3},  {"sponsor", 3},     {"github", 3},     {"website", 3},
          {"webiste", 3},       {"homepage", 3},  {"vantle page", 8}, {"other apps", 8}, {"other products", 8},
          {"otherproducts", 7}, {"what else", 7}}},

        {"tidewell.what",
         "tidewell",
         "What is Tidewell?",
         60,
         "Tidewell is Vantle's sibling: a battery companion that tracks charge, health and cycle counts over "
         "weeks, and tells you which habits wear the battery.\n\n"
         "Vantle's battery section links to it; when it isn't installed, the link opens its page.",
         {{"tidewell", 4},
          {"tidwell", 4},
          {"tidewlel", 4},
          {"itdewell", 4},
          {"ridewell", 4},
          {"tide well", 7},
          {"what is tidewell", 8},
          {"whatistidewell", 7},
          {"about tidewell", 8},
          {"battery companion", 8},
          {"battery app", 8},
          {"batteryapp", 7},
          {"sibling app", 8},
          {"companion app", 8}}},

        {"tidewell.install",
         "tidewell",
         "How do I get Tidewell?",
         55,
         "Tidewell is on its own page on the Vantle site, with the same packages and checksums as Vantle.\n\n"
         "Once it's installed, the Tidewell link in Vantle's battery section opens it directly.",
         {{"get tidewell", 8},
          {"gettidewell", 7},
          {"install tidewell", 8},
          {"installtidewell", 7},
          {"download tidewell", 8},
          {"downloadtidewell", 7},
          {"tidewell download", 8},
          {"tidewell install", 8},
          {"open tidewell", 8},
          {"tidewell link", 8},
          {"where is tidewell", 8}}},
    };
}

}  // namespace vantle
