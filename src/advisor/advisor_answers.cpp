/*
 * Turns a typed question into a ready-made English answer. topicFor lowers the question and
 * searches it for the keywords in kTopics; the topic found selects one of the builders below,
 * which fills its text from the snapshot and thresholds passed in. The specs and temperature texts
 * come from the snapshot's own methods, while help and the fallback are fixed strings. Nothing is
 * kept between calls, so an earlier question has no effect on a later answer.
 */
#include "advisor/advisor_answers.h"

#include "advisor/figure_text.h"
#include "foundation/number_text.h"

#include <cmath>

namespace vantle {

namespace {

using Topic = AdvisorAnswers::Topic;

// Row order is priority: "is my cpu hot?" holds both "hot" and "cpu" and gets the temperature
// answer, because that row is tried first. Keywords must be in lower case, since they are compared
// with a lowered question. An initializer_list does not own its elements; they live as long as
// kTopics because the table is brace-initialised in place, so a row must not be assembled in a
// function and kept.
struct TopicKeywords {
    Topic topic;
    std::initializer_list<const char16_t*> keywords;
};

// Keywords need not be whole words: "download" holds "load", a CPU keyword
// tried before the network list.
const TopicKeywords kTopics[] = {
    {Topic::specs,
     {u"spec", u"hardware", u"my mac", u"computer", u"chip", u"model", u"what am i", u"machine", u"system info"}},
    {Topic::temperature, {u"temp", u"temperature", u"hot", u"overheat", u"thermal", u"cool", u"heat"}},
    {Topic::cpu, {u"cpu", u"processor", u"usage", u"load", u"core"}},
    {Topic::memory, {u"ram", u"memory", u"mem"}},
    {Topic::gpu, {u"gpu", u"graphics", u"metal"}},
    {Topic::battery, {u"battery", u"power", u"charge", u"plug"}},
    {Topic::disk, {u"disk", u"storage", u"ssd", u"free space"}},
    {Topic::network, {u"network", u"wifi", u"internet", u"download", u"upload"}},
    {Topic::thresholds, {u"warn", u"alert", u"threshold", u"limit", u"custom", u"setting"}},
    {Topic::help, {u"help", u"what can", u"how do"}},
};

using figure_text::f0;
using figure_text::f1;
using figure_text::f2;
using figure_text::whole;
QString onOff(bool value) { return value ? QStringLiteral("on") : QStringLiteral("off"); }

// The status compares the raw usage with the raw limit, not the printed figures, and reaching the
// limit counts as above it: 85 against 85 reads "above". AdvisorWarningRules::holding uses the
// same test for cpuHigh.
QString cpuAnswer(const SystemSnapshot& s, const AdvisorThresholds& t) {
    return QStringLiteral("CPU: ") + f0(s.cpu.totalUsage) + QStringLiteral("% across ") +
           QString::number(s.cpu.logicalCores) + QStringLiteral(" threads\nLoad average (1m): ") +
           f2(s.cpu.loadAverage1) + QStringLiteral("\nPackage power: ") + f1(s.cpu.packagePowerWatts) +
           QStringLiteral(" W\nClock estimate: ") + f2(s.boostClockGHz()) +
           QStringLiteral(" GHz\nYour CPU alert threshold: ") + whole(t.cpuWarning) + QStringLiteral("%\n") +
           (s.cpu.totalUsage >= t.cpuWarning ? QStringLiteral("Status: above your CPU warning level.")
                                             : QStringLiteral("Status: within your CPU warning level."));
}

// At or over the limit the last line is a tip instead of a status; 88 % against the default limit
// of 88 already gives the tip.
QString memoryAnswer(const SystemSnapshot& s, const AdvisorThresholds& t) {
    return QStringLiteral("Memory: ") + f1(s.cpu.memoryUsedGB) + QStringLiteral(" / ") + f1(s.cpu.memoryTotalGB) +
           QStringLiteral(" GB (") + f0(s.cpu.memoryUsedPercent) + QStringLiteral("%)\nPressure: ") +
           s.cpu.memoryPressure + QStringLiteral("\nYour RAM alert threshold: ") + whole(t.ramWarning) +
           QStringLiteral("%\n") +
           (s.cpu.memoryUsedPercent >= t.ramWarning
                ? QStringLiteral("Tip: quit unused apps or check the system monitor for memory hogs.")
                : QStringLiteral("Status: within your RAM warning level."));
}

// Uses the same inclusive test as the gpuHigh warning, so for one snapshot and one set of limits
// the answer and the warning agree.
QString gpuAnswer(const SystemSnapshot& s, const AdvisorThresholds& t) {
    return QStringLiteral("GPU utilization: ") + f0(s.gpu.usage) + QStringLiteral("%\nYour GPU alert threshold: ") +
           whole(t.gpuWarning) + QStringLiteral("%\n") +
           (s.gpu.usage >= t.gpuWarning ? QStringLiteral("Status: GPU is busy — normal during games/video export.")
                                        : QStringLiteral("Status: within your GPU warning level."));
}

QString batteryAnswer(const SystemSnapshot& s, const AdvisorThresholds& t) {
    // Must come first: without a battery there is no level to report or to hold against the limit.
    if (!s.battery.isPresent)
        return QStringLiteral("No battery detected — desktop computer or battery info unavailable.");
    // AC power is tested before charging, so a battery that charges on AC reads "on AC power";
    // "charging" is left for one that charges while isOnAC is false.
    const QString source = s.battery.isOnAC        ? QStringLiteral("on AC power")
                           : !s.battery.isCharging ? QStringLiteral("on battery")
                                                   : QStringLiteral("charging");
    // The limit loses its fraction, as in AdvisorWarningRules::holding: with 20.9 the level is
    // compared with 20, so 21 % is fine and 20 % is low. On AC power any level is fine.
    const bool fine = s.battery.levelPercent > std::trunc(t.batteryLow) || s.battery.isOnAC;
    return QStringLiteral("Battery: ") + QString::number(s.battery.levelPercent) + QStringLiteral("% (") + source +
           QStringLiteral(")\nLow-battery alert: ") + whole(t.batteryLow) + QStringLiteral("%\n") +
           (fine ? QStringLiteral("Status: battery level OK vs your threshold.")
                 : QStringLiteral("Status: below your low-battery threshold — plug in soon."));
}

// The 20 GB limit is fixed here and is not one of the user's thresholds. Exactly 20 GB free still
// counts as plenty.
QString diskAnswer(const SystemSnapshot& s) {
    return QStringLiteral("Volume: ") + s.cpu.diskVolumeName + QStringLiteral("\nUsed: ") + f0(s.cpu.diskUsedPercent) +
           QStringLiteral("% · free ") + f1(s.cpu.diskFreeGB) + QStringLiteral(" GB\n") +
           (s.cpu.diskFreeGB < 20
                ? QStringLiteral("Tip: less than 20 GB free can slow Linux — clear caches or move files.")
                : QStringLiteral("Status: plenty of free space."));
}

// Figures only, with no status line, because AdvisorThresholds has no limit for the network.
QString networkAnswer(const SystemSnapshot& s) {
    return QStringLiteral("Network throughput (recent sample):\nDownload: ") + f1(s.network.downloadMbps) +
           QStringLiteral(" Mbps\nUpload: ") + f1(s.network.uploadMbps) + QStringLiteral(" Mbps");
}

// Needs no snapshot, as it lists settings alone. The 90s cooldown is literal text, so changing the
// real interval also means changing this sentence.
QString thresholdsAnswer(const AdvisorThresholds& t) {
    return QStringLiteral("Your warning thresholds:\n• Temp warn ") + whole(t.tempWarning) +
           QStringLiteral("°C · critical ") + whole(t.tempCritical) + QStringLiteral("°C\n• CPU ") +
           whole(t.cpuWarning) + QStringLiteral("% · RAM ") + whole(t.ramWarning) + QStringLiteral("% · GPU ") +
           whole(t.gpuWarning) + QStringLiteral("%\n• Battery low ") + whole(t.batteryLow) +
           QStringLiteral("%\n• Proactive alerts: ") + onOff(t.proactiveEnabled) +
           QStringLiteral("\n• Critical temp banners: ") + onOff(t.criticalTempBannersEnabled) +
           QStringLiteral(
               "\n\nTap ⚙ in the Advisor tab to change these. I post alerts here when values cross your "
               "limits (90s cooldown per alert type). Critical temps also trigger desktop notification "
               "banners when enabled.");
}

// Written by hand rather than built from kTopics, so a new topic has to be added here as well.
const QString kHelp = QStringLiteral(
    "I can answer questions about YOUR computer using live Vantle readings:\n• specs / hardware\n• temperature & thermal "
    "state\n• CPU, RAM, GPU, battery, disk, network\n• your custom warning thresholds\n\nProactive warnings appear "
    "automatically when proactive alerts are enabled in Settings → Alerts. Critical temperatures can also show "
    "desktop notification banners.");

// The quoted suggestions must keep matching a keyword, or following the advice would lead back to
// this text: "my specs" matches through "spec" and "warnings" through "warn".
const QString kFallback = QStringLiteral(
    "I'm not sure about that. Try:\n• \"my specs\"\n• \"is my temp ok?\"\n• \"memory\" / \"cpu\" / \"gpu\"\n• "
    "\"warnings\" (see your thresholds)\nOr tap ⚙ to customize temperature and usage alerts.");

}  // namespace

// The comparison is case-sensitive, so the caller lowers the text first. An empty list gives
// false, but an empty keyword would match every text.
bool AdvisorAnswers::containsAny(const QString& text, std::initializer_list<const char16_t*> keywords) {
    for (const char16_t* keyword : keywords) {
        if (text.contains(QStringView(keyword))) return true;
    }
    return false;
}

std::optional<AdvisorAnswers::Topic> AdvisorAnswers::topicFor(const QString& question) {
    const QString lowered = question.toLower();
    for (const TopicKeywords& entry : kTopics) {
        if (containsAny(lowered, entry.keywords)) return entry.topic;
    }
    return std::nullopt;
}

// For a caller that holds only the question; one that already has the topic can use the other
// overload and skip the search.
QString AdvisorAnswers::answer(const QString& question, const SystemSnapshot& snapshot,
                               const AdvisorThresholds& thresholds) {
    return answer(topicFor(question), snapshot, thresholds);
}

QString AdvisorAnswers::answer(std::optional<Topic> topic, const SystemSnapshot& s, const AdvisorThresholds& t) {
    if (!topic) return kFallback;
    // Without a default case the compiler can warn about a Topic that has no answer. The return
    // after the switch serves a value outside the enumerators.
    switch (*topic) {
    case Topic::specs: return s.specsText();
    case Topic::temperature: return s.temperatureReport(t);
    case Topic::cpu: return cpuAnswer(s, t);
    case Topic::memory: return memoryAnswer(s, t);
    case Topic::gpu: return gpuAnswer(s, t);
    case Topic::battery: return batteryAnswer(s, t);
    case Topic::disk: return diskAnswer(s);
    case Topic::network: return networkAnswer(s);
    case Topic::thresholds: return thresholdsAnswer(t);
    case Topic::help: return kHelp;
    }
    return kFallback;
}

}  // namespace vantle
