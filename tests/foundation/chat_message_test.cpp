#include "foundation/chat_message.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(ChatMessage, WritesFourKeysWithAnUpperCaseIdAndReadsThemBack) {
    const ChatMessage message{QUuid("{0f8e2a5c-1d7b-4e2a-9b1c-3a4d5e6f7a8b}"), "model", "Hi \"there\"\n", true};
    const QJsonObject json = message.toJson();
    EXPECT_EQ(json.keys(), QStringList({"id", "isError", "role", "text"}));
    EXPECT_EQ(json.value("id").toString(), "0F8E2A5C-1D7B-4E2A-9B1C-3A4D5E6F7A8B");
    EXPECT_EQ(ChatMessage::fromJson(json), message);
    EXPECT_EQ(ChatMessage::decodeHistory(ChatMessage::encodeHistory({message, message})),
              (QList<ChatMessage>{message, message}));
    EXPECT_EQ(ChatMessage::encodeHistory({}), "[]");
    EXPECT_NE(ChatMessage::make("user", "a").id, ChatMessage::make("user", "a").id);
}

TEST(ChatMessage, AHistoryWithOneFaultyMessageDoesNotDecode) {
    const char* valid = R"({"id":"0f8e2a5c-1d7b-4e2a-9b1c-3a4d5e6f7a8b","role":"r","text":"t","isError":false,"x":1})";
    ASSERT_TRUE(ChatMessage::decodeHistory(QByteArray("[") + valid + "]"));
    ASSERT_TRUE(ChatMessage::decodeHistory(R"([{"id":"{00000000-0000-0000-0000-000000000000}","role":"r","text":"t","isError":false}])"));
    const char* faulty[] = {
        R"([{"id":"0f8e2a5c-1d7b-4e2a-9b1c-3a4d5e6f7a8b","role":"r","text":"t"}])",
        R"([{"id":"0f8e2a5c-1d7b-4e2a-9b1c-3a4d5e6f7a8b","role":"r","text":"t","isError":0}])",
        R"([{"id":"not-a-uuid","role":"r","text":"t","isError":false}])",
        R"([{"id":"0f8e2a5c-1d7b-4e2a-9b1c-3a4d5e6f7a8b","role":null,"text":"t","isError":false}])",
        R"({"id":"0f8e2a5c-1d7b-4e2a-9b1c-3a4d5e6f7a8b","role":"r","text":"t","isError":false})",
        R"([1])", "[", "", "KVENC1",
    };
    for (const char* json : faulty) EXPECT_FALSE(ChatMessage::decodeHistory(json)) << json;
}

}  // namespace
}  // namespace vantle
