/*
 * Checks the duel's line format, its result message and the proof exchange in memory, with no
 * socket between the sides. The encoders return a whole line with its newline, while the line
 * reader hands lines over without one, so the tests cut it with chopped(1) before
 * DuelMessage::parse. The parsed message is a variant, from which a test takes the nonce or mac to
 * feed the other DuelHandshake. Order matters there: both hellos are made first, the joiner proves
 * itself next, and the host answers with its own proof only after that one held.
 */
#include "foundation/visible_text.h"
#include "tools/duel_handshake.h"
#include "tools/duel_line_reader.h"
#include "tools/duel_message.h"
#include "tools/duel_result_payload.h"

#include "support/hostile_names.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Role = DuelHandshake::Role;

TEST(DuelLineReader, KeepsLinesSplitOverReadsAndDropsOnlyWhatIsTooLong) {
    DuelLineReader reader;
    EXPECT_TRUE(reader.append(R"({"type":"res)").isEmpty());
    // This read closes the line begun above, skips the empty line, yields a second object and
    // leaves {"b" waiting for the next read. Each append returns only the lines that its own bytes
    // completed.
    EXPECT_EQ(reader.append("ult\"}\n\n{\"a\":1}\n{\"b\""), (QList<QByteArray>{R"({"type":"result"})", R"({"a":1})"}));
    EXPECT_EQ(reader.append(":2}\n"), QList<QByteArray>{R"({"b":2})"});

    // A line at the cap passes; one byte more is dropped whole, even across
    // reads, and the next line is read as usual.
    const QByteArray atCap(DuelLineReader::kMaxLineBytes, 'x');
    // The cap counts the line without its newline, so kMaxLineBytes characters and the newline
    // still pass.
    EXPECT_EQ(reader.append(atCap + "\n"), QList<QByteArray>{atCap});
    // No newline has come yet, so a line of exactly the cap is held and nothing is returned. The
    // "y" then makes it one byte too long, and whatever follows belongs to the same dropped line
    // until a newline ends it: "tail" goes with it and "next" is the first line read again.
    EXPECT_TRUE(reader.append(atCap).isEmpty());
    EXPECT_TRUE(reader.append("y").isEmpty());
    EXPECT_TRUE(reader.append(atCap).isEmpty());
    EXPECT_EQ(reader.append("tail\nnext\n"), QList<QByteArray>{"next"});
}

// The fractions are halves and quarters, which a double holds exactly, so a decoded copy can be
// compared with ==.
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
    // The newline is what separates messages, so one inside the line would make the reader split
    // the result in two.
    EXPECT_EQ(line->count('\n'), 1);
    EXPECT_TRUE(line->endsWith('\n'));
    const auto back = DuelMessage::parse(line->chopped(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::get<DuelResultPayload>(*back), sampleResult());

    // JSON has no way to write NaN or infinity, so encoding such a result gives an empty optional
    // instead of a line the peer could not parse.
    DuelResultPayload broken = sampleResult();
    broken.peakTemp = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(broken.encodedLine());
    broken.peakTemp = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(broken.encodedLine());
}

// The cases below are made by replacing pieces of this text. Change a value here and the matching
// replace() finds nothing, which leaves the line valid and its case testing nothing new.
const QByteArray kValidResult =
    R"({"type":"result","code":"ABC234","hostName":"studio","score":912.5,"peakTemp":71.25,"avgCPU":83.5,"duration":8})";

TEST(DuelResultPayload, AcceptsOnlyWellFormedResults) {
    const QByteArray& valid = kValidResult;
    struct Case {
        const char* name;
        QByteArray line;
        bool accepted;
    };
    // The two huge numbers fail for different reasons: 1e999 is past what a double can hold, while
    // 1e308 is finite and is stopped only by the limit on the score. Both bounds of a range
    // matter: 1100 is still a score, and a peak and load of 0 are accepted, as a machine without a
    // sensor sends them.
    const Case cases[] = {
        {"valid", valid, true},
        {"extra key", QByteArray(valid).replace("\"duration\"", "\"extra\":[1],\"duration\""), true},
        {"missing key", QByteArray(valid).replace(",\"avgCPU\":83.5", ""), false},
        {"number as a string", QByteArray(valid).replace("\"score\":912.5", "\"score\":\"912.5\""), false},
        {"other type", QByteArray(valid).replace("\"result\"", "\"results\""), false},
        {"host name not a string", QByteArray(valid).replace("\"studio\"", "7"), false},
        {"number out of range", QByteArray(valid).replace("71.25", "1e999"), false},
        {"score past a full load", QByteArray(valid).replace("912.5", "1e308"), false},
        {"negative score", QByteArray(valid).replace("912.5", "-1"), false},
        {"highest score", QByteArray(valid).replace("912.5", "1100"), true},
        {"peak past any CPU", QByteArray(valid).replace("71.25", "150.5"), false},
        {"peak below zero", QByteArray(valid).replace("71.25", "-3"), false},
        {"load over 100 %", QByteArray(valid).replace("83.5", "100.01"), false},
        {"no sensor, idle", QByteArray(valid).replace("71.25", "0").replace("83.5", "0"), true},
        {"not an object", "[1,2]", false},
        {"not JSON", "hello", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = DuelMessage::parse(c.line);
        // A line that parses as some other message counts as not accepted too, so the variant's
        // type is checked and not just that parsing worked.
        EXPECT_EQ(message && std::holds_alternative<DuelResultPayload>(*message), c.accepted);
    }
}

// The peer's host name and code are names it picked: shown on one line,
// nothing turned, at a name's length; joined emoji, a joiner within a word
// and a flag of tag characters stay as they are.
TEST(DuelResultPayload, ThePeersTextsAreNamesAsTheyAreStored) {
    // Puts the same text in both fields and decodes the object directly, without the line parser.
    // A refused payload becomes an empty list, which the comparisons and the size check below then
    // report.
    auto decoded = [](const QString& name) {
        QJsonObject object = QJsonDocument::fromJson(kValidResult).object();
        object["hostName"] = name;
        object["code"] = name;
        const auto payload = DuelResultPayload::decode(object);
        return payload ? QStringList{payload->hostName, payload->code} : QStringList{};
    };
    // These depend on invisible characters: U+200D joins emoji into one picture, U+200C shapes the
    // Persian word, and the tag characters spell out which flag is meant. A filter that removed
    // every format character would break them apart.
    const char* const kept[] = {
        "\U0001F469\u200D\U0001F4BB studio",
        "\U0001F468\u200D\U0001F469\u200D\U0001F467 family",
        "\U0001F3F3\uFE0F\u200D\U0001F308 pride",
        "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645",
        "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F london",
    };
    for (const char* name : kept) {
        SCOPED_TRACE(name);
        const QString text = QString::fromUtf8(name);
        EXPECT_EQ(decoded(text), QStringList({text, text}));
    }
    // Adds direction marks mixed with two line-breaking characters, U+0085 and U+2028, and a pile
    // of 20 combining accents on one character.
    const QStringList hostile = test::hostileNames("studio-")
                                << QString::fromUtf8("studio-\u200F\u2067ab\u2069\u0085\u2028")
                                << "studio-" + QString(20, QChar(0x0301));
    for (const QString& name : hostile) {
        SCOPED_TRACE(name.toStdString());
        const QStringList shown = decoded(name);
        ASSERT_EQ(shown.size(), 2);
        for (const QString& text : shown) {
            EXPECT_EQ(text, VisibleText::name(name));
            EXPECT_TRUE(text.startsWith("studio-"));
            EXPECT_FALSE(test::turnsOrBreaks(text));
            // size() counts UTF-16 units, not visible characters, so an emoji outside the basic
            // plane takes two of the 120.
            EXPECT_LE(text.size(), 120);
        }
    }
}

// Runs the exchange between two sides, the joiner's proof first, and says
// whether each accepted the other.
std::pair<bool, bool> handshake(DuelHandshake& host, DuelHandshake& joiner) {
    const auto hostHello = DuelMessage::parse(host.helloLine().chopped(1));
    const auto joinerHello = DuelMessage::parse(joiner.helloLine().chopped(1));
    // An answer that is present but empty means the hello was accepted and there is nothing to
    // send yet; an empty optional means it was refused.
    const auto hostAnswer = host.receiveHello(std::get<DuelMessage::Hello>(*joinerHello).nonce);
    EXPECT_TRUE(hostAnswer && hostAnswer->isEmpty()) << "the host proves nothing before the joiner did";
    // The joiner's answer to a hello is its proof line, because it has to prove itself first.
    const auto joinerProof = joiner.receiveHello(std::get<DuelMessage::Hello>(*hostHello).nonce);
    const auto joinerMac = std::get<DuelMessage::Proof>(*DuelMessage::parse(joinerProof->chopped(1))).mac;
    const auto hostProof = host.receiveProof(joinerMac);
    // A host that refuses sends nothing back, so the exchange ends here and the joiner stays
    // unverified as well.
    if (!hostProof) return {false, joiner.isVerified()};
    const auto hostMac = std::get<DuelMessage::Proof>(*DuelMessage::parse(hostProof->chopped(1))).mac;
    const auto joinerAnswer = joiner.receiveProof(hostMac);
    // The joiner's verdict is the last step: it either refuses the host's proof or accepts it with
    // nothing more to send.
    EXPECT_TRUE(!joinerAnswer || joinerAnswer->isEmpty());
    return {host.isVerified(), joiner.isVerified()};
}

// Derived once and kept for the whole run, so the tests can hold the reference. Tests that need a
// key that does not match derive their own.
const DuelRoomKey& roomKey() {
    static const DuelRoomKey key = DuelRoomKey::derive("ABC234");
    return key;
}

TEST(DuelRoomKey, TheAnnouncedNameComesFromTheCodeWithoutShowingIt) {
    const DuelRoomKey other = DuelRoomKey::derive("ABC235");
    EXPECT_EQ(DuelRoomKey::derive("ABC234").secret(), roomKey().secret()) << "both sides derive the same key";
    EXPECT_NE(other.secret(), roomKey().secret());
    EXPECT_NE(other.roomTag(), roomKey().roomTag());
    for (const DuelRoomKey* key : {&roomKey(), &other}) {
        const QString tag = key->roomTag();
        EXPECT_EQ(tag.size(), 24);
        // ABC23 is what both codes share, and all five characters are also hex digits, so the
        // check of the alphabet below would not notice the code showing through.
        EXPECT_FALSE(tag.contains("ABC23", Qt::CaseInsensitive)) << tag.toStdString();
        for (const QChar c : tag) EXPECT_TRUE(QStringLiteral("0123456789abcdef").contains(c)) << tag.toStdString();
    }
}

TEST(DuelHandshake, BothSidesProveTheSameCodeAndNothingElse) {
    DuelHandshake host(roomKey(), Role::host);
    DuelHandshake joiner(roomKey(), Role::joiner);
    EXPECT_EQ(handshake(host, joiner), std::make_pair(true, true));
    // Both sides were built without a given nonce, so each must have picked its own.
    EXPECT_NE(host.nonce(), joiner.nonce());

    // A guesser's proof fails, and the host answers it with nothing.
    DuelHandshake otherHost(roomKey(), Role::host);
    // One character off gives an unrelated key. The guesser ends unverified too, since it never
    // gets a proof from the host to check.
    DuelHandshake guesser(DuelRoomKey::derive("ABC235"), Role::joiner);
    EXPECT_EQ(handshake(otherHost, guesser), std::make_pair(false, false));

    // A host that does not know the code is found out by the joiner.
    DuelHandshake impostor(DuelRoomKey::fromSecret(QByteArray(32, 'i')), Role::host);
    DuelHandshake wary(roomKey(), Role::joiner);
    ASSERT_TRUE(wary.receiveHello(impostor.nonce()));
    impostor.receiveHello(wary.nonce());
    // Role and both nonces are right here, so the key is the only thing that can make this proof
    // fail. The calls in these tests pass the prover's own nonce first and the other side's
    // second.
    const QByteArray forged = DuelHandshake::proof(DuelRoomKey::fromSecret(QByteArray(32, 'i')), Role::host,
                                                   impostor.nonce(), wary.nonce());
    EXPECT_FALSE(wary.receiveProof(forged));
    EXPECT_FALSE(wary.isVerified());
}

TEST(DuelHandshake, RefusesReflectedProofsRepeatsAndProofsWithoutHello) {
    // Fixed nonces let the tests build the proof a peer would send without running that peer.
    const QByteArray nonceA(16, 'a');
    const QByteArray nonceB(16, 'b');
    {
        // The joiner's own proof sent back to it does not hold.
        DuelHandshake joiner(roomKey(), Role::joiner, nonceA);
        // The role is part of what a proof covers, so one made as joiner cannot pass as the
        // host's, although key and nonces are the same.
        const auto proof = joiner.receiveHello(nonceB);
        EXPECT_FALSE(joiner.receiveProof(std::get<DuelMessage::Proof>(*DuelMessage::parse(proof->chopped(1))).mac));
    }
    {
        DuelHandshake host(roomKey(), Role::host, nonceA);
        // The proof is made with the right key, role and nonces. It is refused because the host
        // has not had a hello and so has no peer nonce to check it against.
        EXPECT_FALSE(host.receiveProof(DuelHandshake::proof(roomKey(), Role::joiner, nonceB, nonceA)));
    }
    {
        DuelHandshake host(roomKey(), Role::host, nonceA);
        EXPECT_FALSE(host.receiveHello(nonceA)) << "our own nonce echoed";
    }
    {
        DuelHandshake host(roomKey(), Role::host, nonceA);
        ASSERT_TRUE(host.receiveHello(nonceB));
        EXPECT_FALSE(host.receiveHello(nonceB)) << "a second hello";
        // Of the right length but wrong, and it uses up the only try. The correct proof that
        // follows is therefore refused, which keeps a peer from testing one code after another on
        // a single connection.
        EXPECT_FALSE(host.receiveProof(QByteArray(32, 'x')));
        EXPECT_FALSE(host.receiveProof(DuelHandshake::proof(roomKey(), Role::joiner, nonceB, nonceA)))
            << "one proof only";
        EXPECT_FALSE(host.isVerified());
    }
}

// A nonce is 16 bytes, so 32 hex digits, and a proof 32 bytes, so 64. AB is proper hex and still
// refused, as only lower case is taken, which leaves one spelling for each value.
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
