#pragma once

#include <QString>

namespace vantle {

// The names of the settings keys that several subsystems share, each named
// after its last dotted component. Each owner reads and writes its keys
// itself; where every reader assumes the same default, it stands beside the key.
namespace MonitorPreferences {

inline const QString soloMode = QStringLiteral("kelvas.soloMode");
inline constexpr bool soloModeDefault = false;
inline const QString showWeather = QStringLiteral("kelvas.showWeather");
inline constexpr bool showWeatherDefault = true;
inline const QString showStressUI = QStringLiteral("kelvas.showStressUI");
inline constexpr bool showStressUIDefault = true;
inline const QString showBenchmarkUI = QStringLiteral("kelvas.showBenchmarkUI");
inline constexpr bool showBenchmarkUIDefault = true;
inline const QString showNetworkUI = QStringLiteral("kelvas.showNetworkUI");
inline constexpr bool showNetworkUIDefault = true;
inline const QString menuBarMode = QStringLiteral("kelvas.menuBarMode");
inline const QString menuBarLayout = QStringLiteral("kelvas.menuBarLayout");
inline const QString menuBarSlots = QStringLiteral("kelvas.menuBarSlots");
inline const QString uiStyle = QStringLiteral("kelvas.uiStyle");
inline const QString launchAtLogin = QStringLiteral("kelvas.launchAtLogin");
inline const QString firstLaunchTipsSeen = QStringLiteral("kelvas.firstLaunchTipsSeen");
inline const QString idleProfile = QStringLiteral("kelvas.idleProfile");
inline const QString fontSize = QStringLiteral("kelvas.fontSize");
inline const QString fontFamily = QStringLiteral("kelvas.fontFamily");
inline const QString fontFavorites = QStringLiteral("kelvas.fontFavorites");
inline const QString appearanceMode = QStringLiteral("kelvas.appearanceMode");
inline const QString language = QStringLiteral("kelvas.language");
inline const QString whisperMode = QStringLiteral("kelvas.whisperMode");
inline const QString whisperSensitivity = QStringLiteral("kelvas.whisperSensitivity");
inline const QString compileFarmMode = QStringLiteral("kelvas.compileFarmMode");
inline const QString meetingCloak = QStringLiteral("kelvas.meetingCloak");
inline const QString buildLedger = QStringLiteral("kelvas.buildLedger");
inline const QString powerReceiptSessionStart = QStringLiteral("kelvas.powerReceiptSessionStart");
inline const QString politePeer = QStringLiteral("kelvas.politePeer");
inline const QString socBudgetWh = QStringLiteral("kelvas.socBudgetWh");
inline const QString socBudgetDay = QStringLiteral("kelvas.socBudgetDay");
inline const QString socBudgetUsedWh = QStringLiteral("kelvas.socBudgetUsedWh");
inline const QString socBudgetHeatMin = QStringLiteral("kelvas.socBudgetHeatMin");
inline const QString throttleCosplay = QStringLiteral("kelvas.exp.throttleCosplay");
inline const QString forecastHorizonMin = QStringLiteral("kelvas.exp.forecastHorizonMin");

}  // namespace MonitorPreferences

}  // namespace vantle
