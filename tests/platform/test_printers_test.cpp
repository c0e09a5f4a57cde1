// The test support's printers reach this program through the precompiled
// header alone, as they reach every test program: nothing here includes them.
#include "platform/process_runner.h"
#include "platform/status_item.h"

#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace vantle::platform {
namespace {

using testing::PrintToString;

TEST(TestPrinters, StringsAndEnumerationsPrintAsText) {
    EXPECT_EQ(PrintToString(QString("Zürich\n\"a\\b\"") + QChar(0x202E) + QChar(0x1B)),
              "\"Zürich\\n\\\"a\\\\b\\\"\\u{202E}\\u{001B}\"");
    EXPECT_EQ(PrintToString(std::optional<QString>("Bern")), "(\"Bern\")");
    EXPECT_EQ(PrintToString(QStringList{"a", "b"}), "{ \"a\", \"b\" }");
    EXPECT_EQ(PrintToString(QChar('H')), "'H'");
    EXPECT_EQ(PrintToString(QByteArray("ok\x01\xff\n", 5)), "\"ok\\x01\\xFF\\n\"");
    EXPECT_EQ(PrintToString(QUrl("https://localhost:1/a")), "\"https://localhost:1/a\"");
    EXPECT_EQ(PrintToString(QJsonObject{{"city", "Bern"}, {"temp", 5}}), R"({"city":"Bern","temp":5})");
    EXPECT_EQ(PrintToString(QJsonValue("Bern")), R"("Bern")");
    EXPECT_EQ(PrintToString(ProcessResult::Status::TimedOut), "vantle::platform::ProcessResult::Status(3)");
    EXPECT_EQ(PrintToString(StatusItem::Backend::SystemTray), "SystemTray");
}

}  // namespace
}  // namespace vantle::platform
