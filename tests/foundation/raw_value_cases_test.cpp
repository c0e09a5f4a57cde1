// Every type stored or posted by a raw value: its cases, the texts that are
// none of them, and the titles the interface shows for them.
#include "foundation/raw_value_cases.h"

#include "advisor/advisor_warning_kind.h"
#include "chat/ai_connection_state.h"
#include "chat/ai_provider.h"
#include "cleaner/app_cleaner_sort.h"
#include "foundation/localization_tables.h"
#include "monitor_ui/stat_detail_kind.h"
#include "sampling/thermal_weather_kind.h"
#include "settings/accent_preset.h"
#include "settings/app_appearance_mode.h"
#include "settings/display_preferences_store.h"
#include "settings/font_size_preset.h"
#include "settings/menubar_click_behavior.h"
#include "settings/menubar_density.h"
#include "settings/monitor_panel.h"
#include "settings/monitor_ui_style.h"
#include "settings/ui_font_category.h"
#include "settings/whisper_sensitivity.h"
#include "settings_ui/settings_section.h"
#include "shell/app_tab.h"

#include "support/defaults_sandbox.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantle {
namespace {

// What each type's tests know of it: its cases in case order, how a raw value
// is read back, and where it has them, its list of all cases and its title.
template <typename E>
struct Cases;

// The primary template above has no body, so a type that is put in the Types list without a
// specialization of its own stops the build instead of going untested.
template <>
struct Cases<AdvisorWarningKind> {
    using K = AdvisorWarningKind;
    static constexpr const char* name = "AdvisorWarningKind";
    // The rows are compared with all() position by position, so they must stand in the order
    // allAdvisorWarningKinds() returns. A case missing from this table, or one moved, fails
    // EachCaseHasItsOwnRawValueInCaseOrder.
    static inline const std::vector<RawValueCase<K>> cases{{K::tempWarning, "tempWarning"},
                                                           {K::tempCritical, "tempCritical"},
                                                           {K::cpuHigh, "cpuHigh"},
                                                           {K::ramHigh, "ramHigh"},
                                                           {K::gpuHigh, "gpuHigh"},
                                                           {K::batteryLow, "batteryLow"},
                                                           {K::thermalPressure, "thermalPressure"}};
    // Each specialization gives its type's own free function the same name, parse, so that one
    // typed test body can serve every enum. An empty optional means the text is no case.
    static std::optional<K> parse(const QString& raw) { return advisorWarningKindFromRawValue(raw); }
    // Optional for a specialization: the order test asks with a requires expression whether all()
    // exists and compares the lists only then.
    static QList<K> all() { return allAdvisorWarningKinds(); }
};

// There is no all() here, so for this type the order comparison is compiled out. Both directions
// of the raw value and its uniqueness are still tested.
template <>
struct Cases<AIConnectionState> {
    using S = AIConnectionState;
    static constexpr const char* name = "AIConnectionState";
    // These raw values hold spaces, capitals and a slash, and they differ from the enumerators'
    // spelling. The text in the right column is what must come back unchanged from rawValue().
    static inline const std::vector<RawValueCase<S>> cases{{S::connected, "Connected"},
                                                           {S::needsApiKey, "Needs API Key"},
                                                           {S::offlineError, "Offline / Error"},
                                                           {S::notConfigured, "Not Configured"},
                                                           {S::readingKey, "Reading Key"}};
    static std::optional<S> parse(const QString& raw) { return aiConnectionStateFromRawValue(raw); }
};

template <>
// clang-format off
struct Cases<AIProvider> {
    using P = AIProvider;
    static constexpr const char* name = "AIProvider";
    // The enumerator does not always tell the raw value: groq is written "Grok". "fq.AI" is also
    // the beginning of two longer values, so a parser that matched by prefix would read "fq.AI
    // Super" as fernquill and fail the round trip.
    static inline const std::vector<RawValueCase<P>> cases{
        {P::fernquill, "fq.AI"},   {P::fernquillSuper, "fq.AI Super"}, {P::fernquillCode, "fq.AI FernCode"},
        {P::gemini, "Gemini"},     {P::openai, "OpenAI"},              {P::anthropic, "Anthropic"},
        {P::groq, "Grok"},         {P::deepseek, "DeepSeek"},          {P::openRouter, "OpenRouter"},
        {P::lmStudio, "LM Studio"}, {P::ollama, "Ollama"},             {P::hermes, "Hermes"}};
    static std::optional<P> parse(const QString& raw) { return aiProviderFromRawValue(raw); }
    static QList<P> all() { return allAIProviders(); }
};
// clang-format on

template <>
struct Cases<AppCleanerSort> {
    using S = AppCleanerSort;
    static constexpr const char* name = "AppCleanerSort";
    // Only the first letter of "Last used" is a capital. Its near misses "last used", "LAST USED"
    // and "Last use" must all be refused.
    static inline const std::vector<RawValueCase<S>> cases{
        {S::lastUsed, "Last used"}, {S::name, "Name"}, {S::size, "Size"}};
    static std::optional<S> parse(const QString& raw) { return appCleanerSortFromRawValue(raw); }
    static QList<S> all() { return allAppCleanerSorts(); }
};

template <>
struct Cases<StatDetailKind> {
    using K = StatDetailKind;
    static constexpr const char* name = "StatDetailKind";
    static inline const std::vector<RawValueCase<K>> cases{
        {K::clock, "clock"},     {K::temperature, "temperature"}, {K::cores, "cores"},      {K::memory, "memory"},
        {K::storage, "storage"}, {K::battery, "battery"},         {K::cpuPower, "cpuPower"}};
    static std::optional<K> parse(const QString& raw) { return statDetailKindFromRawValue(raw); }
    static QList<K> all() { return allStatDetailKinds(); }
};

template <>
struct Cases<AccentPreset> {
    using A = AccentPreset;
    static constexpr const char* name = "AccentPreset";
    static inline const std::vector<RawValueCase<A>> cases{{A::cyan, "cyan"},     {A::green, "green"},
                                                           {A::orange, "orange"}, {A::purple, "purple"},
                                                           {A::pink, "pink"},     {A::blue, "blue"}};
    static std::optional<A> parse(const QString& raw) { return accentPresetFromRawValue(raw); }
    static QList<A> all() { return allAccentPresets(); }
    // titleKey() yields a table key and localized() looks it up in the language set at that
    // moment, so the result depends on the Titles fixture having chosen English first.
    static QString title(A value) { return DisplayPreferencesStore::localized(titleKey(value)); }
};

template <>
struct Cases<AppAppearanceMode> {
    using M = AppAppearanceMode;
    static constexpr const char* name = "AppAppearanceMode";
    // "miniLED" is the one mixed-case value here, so upper case and lower case both give a text
    // that differs from it: "MINILED" and "miniled" must each parse to nothing.
    static inline const std::vector<RawValueCase<M>> cases{
        {M::system, "system"}, {M::light, "light"}, {M::dark, "dark"},      {M::oled, "oled"},
        {M::ips, "ips"},       {M::lcd, "lcd"},     {M::miniLED, "miniLED"}};
    static std::optional<M> parse(const QString& raw) { return appAppearanceModeFromRawValue(raw); }
    static QList<M> all() { return allAppAppearanceModes(); }
};

template <>
struct Cases<FontSizePreset> {
    using P = FontSizePreset;
    static constexpr const char* name = "FontSizePreset";
    static inline const std::vector<RawValueCase<P>> cases{
        {P::small, "small"}, {P::medium, "medium"}, {P::large, "large"}, {P::xlarge, "xlarge"}};
    static std::optional<P> parse(const QString& raw) { return fontSizePresetFromRawValue(raw); }
    static QList<P> all() { return allFontSizePresets(); }
};

template <>
struct Cases<MenubarClickBehavior> {
    using B = MenubarClickBehavior;
    static constexpr const char* name = "MenubarClickBehavior";
    static inline const std::vector<RawValueCase<B>> cases{{B::popover, "popover"}, {B::mainWindow, "mainWindow"}};
    static std::optional<B> parse(const QString& raw) { return menubarClickBehaviorFromRawValue(raw); }
    static QList<B> all() { return allMenubarClickBehaviors(); }
};

template <>
struct Cases<MenubarDensity> {
    using D = MenubarDensity;
    static constexpr const char* name = "MenubarDensity";
    static inline const std::vector<RawValueCase<D>> cases{
        {D::compact, "compact"}, {D::comfortable, "comfortable"}, {D::spacious, "spacious"}};
    static std::optional<D> parse(const QString& raw) { return menubarDensityFromRawValue(raw); }
    static QList<D> all() { return allMenubarDensities(); }
    // Goes through the key lookup as AccentPreset does, so the language in force decides the text.
    static QString title(D value) { return DisplayPreferencesStore::localized(titleKey(value)); }
};

template <>
struct Cases<MonitorPanel> {
    using P = MonitorPanel;
    static constexpr const char* name = "MonitorPanel";
    static inline const std::vector<RawValueCase<P>> cases{
        {P::cpu, "cpu"},         {P::gpu, "gpu"},           {P::memory, "memory"},
        {P::disk, "disk"},       {P::network, "network"},   {P::battery, "battery"},
        {P::sensors, "sensors"}, {P::settings, "settings"}, {P::cleaner, "cleaner"}};
    static std::optional<P> parse(const QString& raw) { return monitorPanelFromRawValue(raw); }
    static QList<P> all() { return allMonitorPanels(); }
    // The namespace qualifier is needed. Inside this struct a bare title(value) would find this
    // static member before the free function and call itself without end.
    static QString title(P value) { return vantle::title(value); }
};

template <>
struct Cases<MonitorUIStyle> {
    using S = MonitorUIStyle;
    static constexpr const char* name = "MonitorUIStyle";
    static inline const std::vector<RawValueCase<S>> cases{
        {S::modern, "modern"}, {S::legacy, "legacy"}, {S::glassdeck, "glassdeck"}};
    static std::optional<S> parse(const QString& raw) { return monitorUIStyleFromRawValue(raw); }
    static QList<S> all() { return allMonitorUIStyles(); }
};

template <>
struct Cases<UIFontCategory> {
    using C = UIFontCategory;
    static constexpr const char* name = "UIFontCategory";
    // "all" is an ordinary case of this enum with a raw value of its own. It has nothing to do
    // with the all() function below, which lists the cases.
    static inline const std::vector<RawValueCase<C>> cases{
        {C::all, "all"},         {C::favorites, "favorites"}, {C::sans, "sans"}, {C::serif, "serif"},
        {C::display, "display"}, {C::script, "script"},       {C::mono, "mono"}};
    static std::optional<C> parse(const QString& raw) { return uiFontCategoryFromRawValue(raw); }
    static QList<C> all() { return allUIFontCategories(); }
};

template <>
struct Cases<SettingsSection> {
    using S = SettingsSection;
    static constexpr const char* name = "SettingsSection";
    static inline const std::vector<RawValueCase<S>> cases{{S::appearance, "appearance"}, {S::menubar, "menubar"},
                                                           {S::monitor, "monitor"},       {S::alerts, "alerts"},
                                                           {S::general, "general"},       {S::developer, "developer"}};
    static std::optional<S> parse(const QString& raw) { return settingsSectionFromRawValue(raw); }
    // localizedTitle() takes the case itself, so no key passes through here. This type has a title
    // but no all(); the two are independent, and each is used only by the tests that need it.
    static QString title(S value) { return localizedTitle(value); }
};

template <>
struct Cases<AppTab> {
    using T = AppTab;
    static constexpr const char* name = "AppTab";
    // The raw values begin with a capital, unlike most enums in this file, so "monitor" is a near
    // miss here while it is a real value of SettingsSection. Tables are checked per type and never
    // mixed.
    static inline const std::vector<RawValueCase<T>> cases{{T::monitor, "Monitor"}, {T::advisor, "Advisor"},
                                                           {T::chat, "Chat"},       {T::cleaner, "Cleaner"},
                                                           {T::lab, "Lab"},         {T::settings, "Settings"}};
    static std::optional<T> parse(const QString& raw) { return appTabFromRawValue(raw); }
    static QList<T> all() { return allAppTabs(); }
    static QString title(T value) { return localizedTitle(value); }
};

template <>
struct Cases<ThermalWeatherKind> {
    using K = ThermalWeatherKind;
    static constexpr const char* name = "ThermalWeatherKind";
    static inline const std::vector<RawValueCase<K>> cases{{K::clear, "clear"},
                                                           {K::breezy, "breezy"},
                                                           {K::humid, "humid"},
                                                           {K::heatwave, "heatwave"},
                                                           {K::storm, "storm"}};
    static std::optional<K> parse(const QString& raw) { return thermalWeatherKindFromRawValue(raw); }
    static QList<K> all() { return allThermalWeatherKinds(); }
};

template <>
struct Cases<WhisperSensitivity> {
    using S = WhisperSensitivity;
    static constexpr const char* name = "WhisperSensitivity";
    static inline const std::vector<RawValueCase<S>> cases{
        {S::chill, "chill"}, {S::normal, "normal"}, {S::paranoid, "paranoid"}};
    // No all() follows, so the order of the rows above is not compared with anything for this
    // type.
    static std::optional<S> parse(const QString& raw) { return whisperSensitivityFromRawValue(raw); }
};

// GoogleTest calls GetName for each type in a list and puts the result in the suite's name, giving
// RawValues/AppTab where the default would be the type's index. The index argument is not needed,
// hence unnamed.
struct TypeName {
    template <typename E>
    static std::string GetName(int) {
        return Cases<E>::name;
    }
};

// Texts that are no case of any type, and near misses of each raw value:
// raw values match exactly, case and all.
QStringList textsThatAreNoCase(const QString& raw) {
    // The raw value must not be empty: the next line reads and writes its first character.
    QString flipped = raw;
    // Changes the case of the first letter only: "cyan" becomes "Cyan" and "Gemini" becomes
    // "gemini".
    flipped[0] = flipped[0].isUpper() ? flipped[0].toLower() : flipped[0].toUpper();
    // For "cpu" the derived texts are "CPU", "cpu", "Cpu", " cpu", "cpu ", "cpu" with a line
    // break, "cpus" and "cp". The second is the raw value itself, since it was lower case already,
    // so a caller has to drop real raw values from the list before expecting a refusal.
    return {QString(),     " ",     "none",    "unknown", "0",        "null",    raw.toUpper(),
            raw.toLower(), flipped, " " + raw, raw + " ", raw + "\n", raw + "s", raw.left(raw.size() - 1)};
}

// TYPED_TEST needs a fixture template with one type parameter. No state is shared between these
// tests, so the alias gives the plain GoogleTest fixture for every E.
template <typename E>
using RawValues = ::testing::Test;

using Types =
    ::testing::Types<AdvisorWarningKind, AIConnectionState, AIProvider, AppCleanerSort, StatDetailKind, AccentPreset,
                     AppAppearanceMode, FontSizePreset, MenubarClickBehavior, MenubarDensity, MonitorPanel,
                     MonitorUIStyle, UIFontCategory, SettingsSection, AppTab, ThermalWeatherKind, WhisperSensitivity>;
TYPED_TEST_SUITE(RawValues, Types, TypeName);

// Walks the table once, checks both directions for each row, and collects the values and texts for
// the two checks on the whole list that follow.
TYPED_TEST(RawValues, EachCaseHasItsOwnRawValueInCaseOrder) {
    using C = Cases<TypeParam>;
    QList<TypeParam> inOrder;
    // A set keeps equal texts once, which is what makes the size comparison after the loop a test
    // for duplicates.
    QSet<QString> raws;
    for (const RawValueCase<TypeParam>& c : C::cases) {
        SCOPED_TRACE(c.raw);
        inOrder.append(c.value);
        raws.insert(QString::fromUtf8(c.raw));
        EXPECT_EQ(rawValue(c.value), QString::fromUtf8(c.raw));
        // The optional is compared directly with the value, so a refused text is reported as a
        // failed expectation and nothing is dereferenced.
        EXPECT_EQ(C::parse(QString::fromUtf8(c.raw)), c.value);
    }
    // Two cases sharing a text would leave the set smaller than the table: three densities with
    // one repeated text would give 2 against 3. The cast keeps both sides signed.
    EXPECT_EQ(raws.size(), qsizetype(C::cases.size())) << "raw values are unique";
    // C depends on the type parameter, so for a type without all() the branch is discarded and the
    // call in it is never compiled. That is so for AIConnectionState, SettingsSection and
    // WhisperSensitivity.
    if constexpr (requires { C::all(); }) {
        EXPECT_EQ(C::all(), inOrder);
    }
}

// Feeds every derived text of every raw value to the parser and expects an empty optional for each
// that is not itself a raw value of the type.
TYPED_TEST(RawValues, AnyOtherTextIsNoCase) {
    using C = Cases<TypeParam>;
    QSet<QString> raws;
    // The whole set is gathered before any text is tried, because a variation made from one raw
    // value has to be checked against all of them.
    for (const RawValueCase<TypeParam>& c : C::cases) raws.insert(QString::fromUtf8(c.raw));
    for (const QString& raw : raws) {
        for (const QString& other : textsThatAreNoCase(raw)) {
            // Without this skip a lower-case value such as "cyan" would fail, as its lower-case
            // form is itself and parses rightly.
            if (raws.contains(other)) continue;
            // The quotes in the message make a leading or trailing space visible.
            EXPECT_EQ(C::parse(other), std::nullopt) << '"' << other.toStdString() << '"';
        }
    }
}

// The titles the interface shows: each one a text of the English table, not a
// key that fell through.
template <typename E>
class Titles : public test::DefaultsSandbox {
protected:
    // The base class sets up first, and only then is the language changed. The store is one shared
    // object, so English is set again before each test and not left to whatever ran earlier.
    void SetUp() override {
        DefaultsSandbox::SetUp();
        DisplayPreferencesStore::shared().setLanguage(AppLanguage::english);
    }
};

using TitledTypes = ::testing::Types<AccentPreset, MenubarDensity, MonitorPanel, SettingsSection, AppTab>;
// Only types whose Cases has a title() may be listed: the test calls it without asking first, so
// any other type would not compile.
TYPED_TEST_SUITE(Titles, TitledTypes, TypeName);

TYPED_TEST(Titles, EveryTitleIsInTheEnglishTable) {
    const QHash<QString, QString>& english = LocalizationTables::table(AppLanguage::english);
    // Iterating a QHash yields its values, so this set holds the English texts and not their keys.
    // A lookup that gave back its key would therefore not be found here, unless the key reads the
    // same as some text.
    const QSet<QString> texts(english.cbegin(), english.cend());
    QSet<QString> titles;
    for (const RawValueCase<TypeParam>& c : Cases<TypeParam>::cases) {
        const QString title = Cases<TypeParam>::title(c.value);
        EXPECT_TRUE(texts.contains(title)) << c.raw << ": " << title.toStdString();
        titles.insert(title);
    }
    // Two cases with one title could not be told apart in the interface; the set would then hold
    // fewer titles than the table has rows.
    EXPECT_EQ(titles.size(), qsizetype(Cases<TypeParam>::cases.size())) << "no two cases share a title";
}

}  // namespace
}  // namespace vantle
