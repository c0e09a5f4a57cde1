#include "tools/duel_handshake.h"
#include "tools/duel_line_reader.h"
#include "tools/duel_message.h"
#include "tools/duel_result_payload.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Role = DuelHandshake::Role;

TEST(DuelLineReader, KeepsLinesSplitOverReadsAndDropsOnlyWhatIsTooLong) {
    DuelLineReader reader;
    EXPECT_TRUE(reader.append(R"({"type":"res)").isEmpty());
    EXPECT_EQ(reader.append("ult\"}\n\n{\"a\":1}\n{\"b\""), (QList<QByteArray>{R"({"type":"result"})", R"({"a":1})"}));
    EXPECT_EQ(reader.append(":2}\n"), QList<QByteArray>{R"({"b":2})"});

    // A line at the cap passes; one byte more is dropped whole, even across
    // reads, and the next line is read as usual.
    const QByteArray atCap(DuelLineReader::kMaxLineBytes, 'x');
    EXPECT_EQ(reader.append(atCap + "\n"), QList<QByteArray>{atCap});
    EXPECT_TRUE(reader.append(atCap).isEmpty());
    EXPECT_TRUE(reader.append("y").isEmpty());
    EXPECT_TRUE(reader.append(atCap).isEmpty());
    EXPECT_EQ(reader.append("tail\nnext\n"), QList<QByteArray>{"next"});
}

DuelResultPayload sampleResult() {
    DuelResultPayload result;
    result.code = "ABC234";
    result.hostName = "studio";
    result.score = 912.5;
    result.peakTemp = 71.25;
    result.avgCPU = 83.5;
    result.duration = 8;
    return result;
}

TEST(DuelResultPayload, RoundTripsAsOneCompactLine) {
    const auto line = sampleResult().encodedLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->count('\n'), 1);
    EXPECT_TRUE(line->endsWith('\n'));
    const auto back = DuelMessage::parse(line->chopped(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::get<DuelResultPayload>(*back), sampleResult());

    DuelResultPayload broken = sampleResult();
    broken.peakTemp = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(broken.encodedLine());
    broken.peakTemp = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(broken.encodedLine());
}

TEST(DuelResultPayload, AcceptsOnlyWellFormedResultsAndCleansThePeersTexts) {
    const QByteArray valid =
        R"({"type":"result","code":"ABC234","hostName":"studio","score":912.5,"peakTemp":71.25,"avgCPU":83.5,"duration":8})";
    struct Case {
        const char* name;
        QByteArray line;
        bool accepted;
    };
    const Case cases[] = {
        {"valid", valid, true},
        {"extra key", QByteArray(valid).replace("\"duration\"", "\"extra\":[1],\"duration\""), true},
        {"missing key", QByteArray(valid).replace(",\"avgCPU\":83.5", ""), false},
        {"number as a string", QByteArray(valid).replace("\"score\":912.5", "\"score\":\"912.5\""), false},
        {"other type", QByteArray(valid).replace("\"result\"", "\"results\""), false},
        {"host name not a string", QByteArray(valid).replace("\"studio\"", "7"), false},
        {"number out of range", QByteArray(valid).replace("71.25", "1e999"), false},
        {"not an object", "[1,2]", false},
        {"not JSON", "hello", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = DuelMessage::parse(c.line);
        EXPECT_EQ(message && std::holds_alternative<DuelResultPayload>(*message), c.accepted);
    }

    QJsonObject hostile = QJsonDocument::fromJson(valid).object();
    hostile["hostName"] = QString("\u202Eevil\u0007\r\nname\u200B") + QString(200, 'w');
    hostile["code"] = QString("AB\tC") + QString(40, 'Z');
    const auto cleaned = DuelResultPayload::decode(hostile);
    ASSERT_TRUE(cleaned);
    EXPECT_TRUE(cleaned->hostName.startsWith("evilname"));
    EXPECT_EQ(cleaned->hostName.size(), DuelResultPayload::kMaxHostNameLength);
    EXPECT_EQ(cleaned->code.size(), DuelResultPayload::kMaxCodeLength);
    EXPECT_TRUE(cleaned->code.startsWith("ABCZ"));
}

// Runs the exchange between two sides and says whether each accepted the other.
std::pair<bool, bool> handshake(DuelHandshake& host, DuelHandshake& joiner) {
    const auto hostHello = DuelMessage::parse(host.helloLine().chopped(1));
    const auto joinerHello = DuelMessage::parse(joiner.helloLine().chopped(1));
    const auto hostProof = host.receiveHello(std::get<DuelMessage::Hello>(*joinerHello).nonce);
    const auto joinerProof = joiner.receiveHello(std::get<DuelMessage::Hello>(*hostHello).nonce);
    const auto hostMac = std::get<DuelMessage::Proof>(*DuelMessage::parse(hostProof->chopped(1))).mac;
    const auto joinerMac = std::get<DuelMessage::Proof>(*DuelMessage::parse(joinerProof->chopped(1))).mac;
    return {host.receiveProof(joinerMac), joiner.receiveProof(hostMac)};
}

TEST(DuelHandshake, BothSidesProveTheSameCodeAndNothingElse) {
    DuelHandshake host("ABC234", Role::host);
    DuelHandshake joiner("ABC234", Role::joiner);
    EXPECT_EQ(handshake(host, joiner), std::make_pair(true, true));
    EXPECT_NE(host.nonce(), joiner.nonce());

    DuelHandshake otherHost("ABC234", Role::host);
    DuelHandshake guesser("ABC235", Role::joiner);
    EXPECT_EQ(handshake(otherHost, guesser), std::make_pair(false, false));
}

TEST(DuelHandshake, RefusesReflectedProofsRepeatsAndProofsWithoutHello) {
    const QByteArray nonceA(16, 'a');
    const QByteArray nonceB(16, 'b');
    {
        // The host's own proof sent back to it does not hold.
        DuelHandshake host("ABC234", Role::host, nonceA);
        const auto proof = host.receiveHello(nonceB);
        EXPECT_FALSE(host.receiveProof(std::get<DuelMessage::Proof>(*DuelMessage::parse(proof->chopped(1))).mac));
    }
    {
        DuelHandshake host("ABC234", Role::host, nonceA);
        EXPECT_FALSE(host.receiveProof(DuelHandshake::proof("ABC234", Role::joiner, nonceB, nonceA)));
    }
    {
        DuelHandshake host("ABC234", Role::host, nonceA);
        EXPECT_FALSE(host.receiveHello(nonceA)) << "our own nonce echoed";
    }
    {
        DuelHandshake host("ABC234", Role::host, nonceA);
        ASSERT_TRUE(host.receiveHello(nonceB));
        EXPECT_FALSE(host.receiveHello(nonceB)) << "a second hello";
        EXPECT_FALSE(host.receiveProof(QByteArray(32, 'x')));
        EXPECT_FALSE(host.receiveProof(DuelHandshake::proof("ABC234", Role::joiner, nonceB, nonceA)))
            << "one proof only";
    }
}

TEST(DuelMessage, HelloAndProofCarryExactlySizedLowerCaseHex) {
    EXPECT_TRUE(DuelMessage::parse(DuelMessage::helloLine(QByteArray(16, '\x11')).chopped(1)));
    EXPECT_FALSE(DuelMessage::parse(R"({"type":"hello","nonce":"1111"})"));
    EXPECT_FALSE(DuelMessage::parse(R"({"type":"hello","nonce":"GG111111111111111111111111111111"})"));
    EXPECT_FALSE(DuelMessage::parse(R"({"type":"hello","nonce":"AB111111111111111111111111111111"})"));
    EXPECT_FALSE(DuelMessage::parse(R"({"type":"proof","proof":7})"));
    EXPECT_TRUE(DuelMessage::parse(DuelMessage::proofLine(QByteArray(32, '\x22')).chopped(1)));
}

}  // namespace
}  // namespace vantle
