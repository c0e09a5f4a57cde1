/*
 * Renders the detective's findings and a few Lab states as Markdown. The overload with the whisper
 * switch collects the live values into a Context and passes it on; the other builds the text from
 * its arguments and the program's version, so a fixed Context gives a repeatable text.
 */
#include "lab/lab_alibi.h"

#include "foundation/build_channel.h"
#include "foundation/number_text.h"
#include "lab/compile_farm_detector.h"
#include "lab/power_receipt_store.h"

#include <QStringList>

namespace vantle {

QString LabAlibi::report(const DetectiveReport& detective, bool whisperOn) {
    const CompileFarmDetector& detector = CompileFarmDetector::shared();
    return report(detective, Context{whisperOn, detector.isBuilding(), detector.isCoolingDown(),
                                     PowerReceiptStore::shared().wattSeconds(), QDateTime::currentDateTimeUtc()});
}

QString LabAlibi::report(const DetectiveReport& detective, const Context& c) {
    // The empty strings become blank lines in the final join, which set the headings and the
    // bullet list apart from the paragraphs around them.
    QStringList lines{
        QStringLiteral("# Vantle process alibi"),
        QStringLiteral("Time: ") + c.now.toUTC().toString(Qt::ISODate),
        QStringLiteral("Version: ") + BuildChannel::appVersion(),
        QStringLiteral("Weather: ") + title(detective.weather),
        QString(),
        QStringLiteral("## ") + detective.headline,
    };
    for (const QString& bullet : detective.bullets) lines.append(QStringLiteral("- ") + bullet);
    lines.append(QString());
    lines.append(QStringLiteral("Suggestion: ") + detective.suggestion);
    lines.append(QString());
    lines.append(QStringLiteral("Whisper: ") + (c.whisperOn ? QStringLiteral("on") : QStringLiteral("off")));
    // Building wins when both flags are set; cool-down shows once building is false.
    lines.append(QStringLiteral("Compile-farm: ") + (c.building      ? QStringLiteral("building")
                                                     : c.coolingDown ? QStringLiteral("cool-down")
                                                                     : QStringLiteral("idle")));
    // Watt-seconds become watt-hours: 5400 / 3600 reads "1.50 Wh".
    lines.append(QStringLiteral("Power est.: ") + NumberText::fixed(c.wattSeconds / 3600, 2) +
                 QStringLiteral(" Wh this session"));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace vantle
