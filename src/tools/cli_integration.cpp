#include "tools/cli_integration.h"

#include <QRegularExpression>

namespace vantle {

QString CLIIntegration::commandName() { return QStringLiteral("kelvas"); }

std::optional<QString> CLIIntegration::installCommand() {
    return installCommand(QStringLiteral(VANTLE_CLI_DOWNLOAD_HOST), QStringLiteral(VANTLE_CLI_ARCHIVE_SHA256));
}

std::optional<QString> CLIIntegration::installCommand(const QString& host, const QString& sha256) {
    // Both go into a shell line: only a plain host name (and port) and 64 hex
    // digits can, so nothing in them is ever read by the shell as syntax.
    static const QRegularExpression hostPattern(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?(?::[0-9]{1,5})?$"));
    static const QRegularExpression sha256Pattern(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!hostPattern.match(host).hasMatch() || !sha256Pattern.match(sha256).hasMatch()) return std::nullopt;

    const QString archive = QStringLiteral("\"$kelvas_tmp/kelvas-cli.tar.gz\"");
    const QString folder = QStringLiteral("\"$kelvas_tmp/kelvas-cli\"");
    const QStringList steps{
        QStringLiteral("kelvas_tmp=\"$(mktemp -d)\""),
        // '=https' also holds for redirects; quoted because zsh expands a leading "=".
        QStringLiteral("curl -fsSL --proto '=https' --tlsv1.2 https://%1/Vantle-CLI.tar.gz -o %2").arg(host, archive),
        QStringLiteral("echo \"%1  $kelvas_tmp/kelvas-cli.tar.gz\" | sha256sum -c --quiet -").arg(sha256.toLower()),
        QStringLiteral("mkdir -p %1").arg(folder),
        QStringLiteral("tar xzf %1 -C %2").arg(archive, folder),
        QStringLiteral("bash \"$kelvas_tmp/kelvas-cli/install-cli.sh\""),
    };
    return steps.join(QStringLiteral(" && "));
}

}  // namespace vantle
