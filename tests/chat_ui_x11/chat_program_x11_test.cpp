// The real program's Chat tab talking to LM Studio and Ollama as they answer
// on this machine's loopback ports, inside a network namespace of the test's
// own (so their ports are free and nothing reaches beyond the machine): a
// question typed and sent, the streamed reply appearing in pieces, a switch
// to Ollama while the reply is still coming and back, the reply copied; and
// keys stored and removed in the keyring from the popover's key setup and
// the window's API page.
#include "chat/aes256_secure_store.h"
#include "chat/ai_chat_store.h"
#include "chat/ai_keychain.h"
#include "chat_ui/chat_appearance.h"
#include "chat_ui/vantle_cursor.h"
#include "platform/keychain.h"
#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/file_bytes.h"
#include "support/own_process.h"
#include "support/program_sandbox.h"
#include "support/provider_stand_in.h"
#include "support/test_keyring.h"
#include "support/x11_screen.h"

#include "chat_screen_checks.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <sched.h>

namespace vantle::test {
namespace {

constexpr QSize kMainWindow{520, 700};
constexpr QSize kPanel{360, 580};
const QString kQuestion = QStringLiteral("Why is my laptop warm?");
const QString kFirstPiece = QStringLiteral("Fans spin because ");
const QString kSecondPiece = QStringLiteral("two cores are busy.");

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Keys pressed one after another ("Down Down Return").
bool key(const QString& keys) {
    return xdotool(QStringList{"key", "--delay", "60"} + keys.split(' ', Qt::SkipEmptyParts)).succeeded();
}

bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

bool isChatBackground(const QColor& colour) { return near(colour, VantleCursor::background(), 6); }

using PixelTest = std::function<bool(const QColor&)>;

// The pixels of `area` that pass, as one rectangle.
QRect boundsOf(const QImage& image, const QRect& area, const PixelTest& passes) {
    QRect bounds;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (passes(image.pixelColor(x, y))) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// A key field's plate: the rows of `area` with a long run of its fill.
QRect plateOf(const QImage& image, const QRect& area, const QColor& fill) {
    QRect plate;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int run = 0;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            run = near(image.pixelColor(x, y), fill, 2) ? run + 1 : 0;
            if (run == 150) plate |= QRect(x - 149, y, 150, 1);
        }
    }
    return plate;
}

// The first line of passing pixels under `top`, across `column`: a button's title.
QRect firstLineBelow(const QImage& image, const QRect& column, int top, int depth, const PixelTest& passes) {
    QRect line;
    for (int y = top; y < top + depth && y < image.height(); ++y) {
        const QRect row = boundsOf(image, QRect(column.left(), y, column.width(), 1), passes);
        if (row.isEmpty() && !line.isEmpty()) break;
        line |= row;
    }
    return line;
}

// The keys the keyring holds now, read afresh: the program wrote them, and
// this process's own reads are cached.
QHash<QString, QString> keysInTheKeyring() {
    const platform::Keychain::Item item = platform::Keychain::read(AIKeychain::kKeychainService,
                                                                   AIKeychain::kBundleAccount);
    if (item.status != platform::Keychain::Status::Ok) return {};
    const ChatStorageResult<QByteArray> opened = AES256SecureStore::open(item.data);
    if (!opened.ok()) return {};
    QHash<QString, QString> keys;
    const QJsonObject object = QJsonDocument::fromJson(*opened.value).object();
    for (auto member = object.begin(); member != object.end(); ++member) {
        keys.insert(member.key(), member.value().toString());
    }
    return keys;
}

// The copy button of a reply: the first capsule of the chip colour that
// rises straight from the chat's background right of a name (a user's bubble
// of the same colour starts under the name, at the text's edge, and the
// letters inside it break its runs).
std::optional<QPoint> copyButtonIn(const QImage& image, const QRect& transcript, int textLeft) {
    const auto isChip = [](const QColor& here) { return near(here, VantleCursor::chip(), 3); };
    for (int y = transcript.top(); y < transcript.bottom(); ++y) {
        int run = 0;
        bool fromBackground = false;
        for (int x = transcript.left() + 1; x < transcript.right(); ++x) {
            const QColor here = image.pixelColor(x, y);
            if (!isChip(here)) {
                run = 0;
                fromBackground = false;
                continue;
            }
            if (run == 0) fromBackground = isChatBackground(image.pixelColor(x - 2, y));
            ++run;
            if (run == 30 && fromBackground && x - 29 > textLeft + 30) return QPoint(x - 15, y + 3);
        }
    }
    return std::nullopt;
}

// The outline of a starter card: a light grey a little above the fill.
bool isCardOutline(const QColor& c) {
    const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
    return spread <= 4 && qGray(c.rgb()) >= 38 && qGray(c.rgb()) <= 66;
}

// The starter cards in `area`: each run of the cards' fill large enough to
// be one, whole when its outline rings it on all four sides (a card cut at
// the edge of the message area has none there).
struct StarterCards {
    QList<QRect> whole;
    QList<QRect> cut;
};
StarterCards starterCardsIn(const QImage& image, const QRect& area) {
    const QRect inside = area.intersected(image.rect());
    const auto isFill = [&](QPoint p) {
        return inside.contains(p) && near(image.pixelColor(p), VantleCursor::panel(), 2);
    };
    QList<bool> seen(inside.width() * inside.height(), false);
    const auto index = [&](QPoint p) { return (p.y() - inside.top()) * inside.width() + p.x() - inside.left(); };
    StarterCards cards;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (seen[index({x, y})] || !isFill({x, y})) continue;
            QRect bounds;
            QList<QPoint> next{{x, y}};
            seen[index({x, y})] = true;
            while (!next.isEmpty()) {
                const QPoint p = next.takeLast();
                bounds |= QRect(p, QSize(1, 1));
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + step;
                    if (isFill(q) && !seen[index(q)]) {
                        seen[index(q)] = true;
                        next.append(q);
                    }
                }
            }
            if (bounds.width() < 60 || bounds.height() < 24) continue;
            const QPoint middle = bounds.center();
            const bool ringed = isCardOutline(image.pixelColor(middle.x(), bounds.top() - 1)) &&
                                isCardOutline(image.pixelColor(middle.x(), bounds.bottom() + 1)) &&
                                isCardOutline(image.pixelColor(bounds.left() - 1, middle.y())) &&
                                isCardOutline(image.pixelColor(bounds.right() + 1, middle.y()));
            (ringed ? cards.whole : cards.cut).append(bounds);
        }
    }
    return cards;
}

class ChatProgramOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        VANTLE_RUN_IN_OWN_PROCESS();
        // A loopback of our own: the local servers' real ports are ours, and
        // the hosted assistant is out of reach.
        if (unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "cannot make a network namespace";
        ASSERT_TRUE(run("ip", {"link", "set", "lo", "up"}));
        ASSERT_TRUE(keyring.start());
        ASSERT_FALSE(AIKeychain::set("local", AIProvider::lmStudio));
        ASSERT_FALSE(AIKeychain::set("local", AIProvider::ollama));
        lmStudio.close();
        ASSERT_TRUE(lmStudio.listen(QHostAddress::LocalHost, 1234));
        ollama.close();
        ASSERT_TRUE(ollama.listen(QHostAddress::LocalHost, 11434));
        ollama.setHandler([](const ProviderStandIn::Request& request) {
            if (request.path == "/api/tags") return ProviderStandIn::json(R"({"models":[{"name":"llama3.2:latest"}]})");
            return ProviderStandIn::whole(ProviderStandIn::Wire::ollama, "Ollama here.");
        });
        lmStudio.setHandler([](const ProviderStandIn::Request& request) {
            if (request.method == "GET") return ProviderStandIn::json(R"({"data":[{"id":"local-model"}]})");
            if (!request.json().value("stream").toBool()) {
                return ProviderStandIn::whole(ProviderStandIn::Wire::openAi, "ok");
            }
            const QByteArray first = ProviderStandIn::delta(kFirstPiece);
            ProviderStandIn::Reply reply = ProviderStandIn::stream(
                first + ProviderStandIn::delta(kSecondPiece) + "data: [DONE]\n\n", {first.size()});
            // The rest waits until the test says so.
            reply.waitBefore = {1};
            return reply;
        });
    }

    enum class Place { window, popover };

    // The program on its Chat tab in `appearance` with `provider` selected,
    // in the main window or its panel, that window once drawn.
    std::optional<QRect> start(QProcess& program, const QString& appearance,
                               const QString& provider = QStringLiteral("LM Studio"), Place place = Place::window) {
        sandbox.writeSettings(QString(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.dev.verboseLogging": true,
                                         "kelvas.ai.provider": "%1", "kelvas.appearanceMode": "%2"})")
                                  .arg(provider, appearance)
                                  .toUtf8());
        sandbox.environment.remove("VANTLE_OPEN_TAB");
        sandbox.environment.remove("VANTLE_OPEN_PANEL");
        sandbox.environment.insert(place == Place::window ? "VANTLE_OPEN_TAB" : "VANTLE_OPEN_PANEL", "Chat");
        sandbox.environment.insert("DBUS_SESSION_BUS_ADDRESS", qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        sandbox.start(program);
        const QSize size = place == Place::window ? kMainWindow : kPanel;
        std::optional<QRect> window;
        spinUntil(
            [&] {
                window = windowOfSize(program.processId(), size);
                return window.has_value() || program.state() == QProcess::NotRunning;
            },
            30000);
        // The tab is picked once the window is up: wait for the chat's own background.
        const auto chatShown = [&] {
            const QImage shot = grabScreen().copy(*window);
            if (place == Place::window) return !chatArea(shot).isEmpty();
            return boundsOf(shot, shot.rect(), isChatBackground).height() > shot.height() / 2;
        };
        if (window && !spinUntil(chatShown, 20000)) return std::nullopt;
        if (window) settled(*window);
        return window;
    }

    // The window once it holds still.
    QImage settled(const QRect& window) {
        return stillPicture([&] { return grabScreen().copy(window); }).value_or(QImage());
    }

    // The chat's area of the window: right of the sidebar, where the chat's
    // own background begins on the header's row.
    static QRect chatArea(const QImage& shot) {
        const int row = 20;
        for (int x = 0; x < shot.width(); ++x) {
            bool chat = true;
            for (int dx = 0; dx < 12 && chat; ++dx)
                chat = isChatBackground(shot.pixelColor(std::min(x + dx, shot.width() - 1), row));
            if (chat) return QRect(x, 0, shot.width() - x, shot.height());
        }
        return {};
    }

    // The provider the program stored as selected (it writes its settings
    // within half a second of a change).
    QString storedProvider() const {
        return QJsonDocument::fromJson(readFile(sandbox.settingsPath()))
            .object()
            .value("kelvas.ai.provider")
            .toString();
    }

    static void stop(QProcess& program) {
        // A program that has ended has no id: kill(0) would reach this process's whole group.
        if (program.processId() <= 0) return;
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    TestKeyring keyring;
    ProviderStandIn lmStudio;
    ProviderStandIn ollama;
    ProgramSandbox sandbox;
};

TEST_F(ChatProgramOnX11, AConversationStreamsEndsAtAProviderSwitchAndIsCopied) {
    QProcess program;
    const std::optional<QRect> window = start(program, "light");
    ASSERT_TRUE(window.has_value()) << "no main window";
    QImage shot = settled(*window);
    shot.save(artifactPath("chat-program-empty-light.png"));
    const QRect chat = chatArea(shot);
    ASSERT_FALSE(chat.isEmpty()) << "no chat on the tab";
    // The window's own chrome follows the light appearance; the chat stays dark.
    EXPECT_GT(qGray(shot.pixel(chat.left() / 2, shot.height() / 2)), 160) << "the sidebar is not light";
    EXPECT_TRUE(isChatBackground(backdropOf(shot, chat)));

    // Type into the composer (it has the focus once the tab shows) and send.
    const QPoint field = window->topLeft() + QPoint(chat.center().x(), chat.bottom() - 80);
    ASSERT_TRUE(clickAt(field, 1));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", kQuestion}).succeeded());
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(spinUntil([&] { return lmStudio.waiting() == 1; }, 20000)) << "no streamed request came";
    QString asked;
    for (const ProviderStandIn::Request& request : lmStudio.requests()) {
        if (request.json().value("stream").toBool())
            asked = request.json().value("messages").toArray().last()["content"].toString();
    }
    EXPECT_EQ(asked, kQuestion);

    // The first piece is shown, under the question, in the transcript. The
    // reply's spinner turns all the while: the window never holds still.
    const QRect transcript = chat.adjusted(0, 44, 0, -130);
    QImage partial;
    spinUntil([&] {
        partial = grabScreen().copy(*window);
        return brightTextPixels(partial, transcript) > 150;
    });
    partial.save(artifactPath("chat-program-streaming-light.png"));
    const int questionAndPiece = brightTextPixels(partial, transcript);
    EXPECT_GT(questionAndPiece, 150);

    // Mid-reply, the provider menu (bottom left of the composer) picks Ollama:
    // the reply under way ends there, and the server sees its connection close.
    const QPoint providerPill = window->topLeft() + QPoint(chat.left() + 22 + 10 + 30, chat.bottom() - 14 - 10 - 14);
    const int ollamaChecks = int(ollama.requests().size());
    const int closed = lmStudio.closedConnections();
    ASSERT_TRUE(clickAt(providerPill, 1));
    ASSERT_TRUE(key(QStringLiteral("Down ").repeated(11).trimmed()));
    ASSERT_TRUE(key("Return"));
    // Stored once chosen: the menu is closed by then, whatever the load.
    ASSERT_TRUE(spinUntil([&] { return storedProvider() == "Ollama"; }, 15000)) << "Ollama was not selected";
    EXPECT_TRUE(spinUntil([&] { return ollama.requests().size() > ollamaChecks; }, 15000))
        << "no status check reached Ollama";
    EXPECT_TRUE(spinUntil([&] { return lmStudio.closedConnections() > closed; }, 15000))
        << "the reply under way was not ended";
    QImage switched = settled(*window);
    switched.save(artifactPath("chat-program-switched-light.png"));
    // Ollama's conversation is empty: its starters show as at the start.
    EXPECT_NEAR(brightTextPixels(switched, transcript), brightTextPixels(shot, transcript), 40)
        << "Ollama's conversation is not empty";

    // Back on LM Studio, what came of the reply stands, cut off.
    ASSERT_TRUE(clickAt(providerPill, 1));
    ASSERT_TRUE(key(QStringLiteral("Down ").repeated(10).trimmed()));
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(spinUntil([&] { return storedProvider() == "LM Studio"; }, 15000)) << "LM Studio was not selected";
    QImage whole;
    ASSERT_TRUE(spinUntil(
        [&] {
            whole = grabScreen().copy(*window);
            return brightTextPixels(whole, transcript) >= questionAndPiece;
        },
        15000))
        << "the question and the piece that came are not shown";
    whole = settled(*window);
    whole.save(artifactPath("chat-program-reply-light.png"));

    const std::optional<QPoint> copy = copyButtonIn(whole, transcript, chat.left() + 32 + 36);
    ASSERT_TRUE(copy.has_value()) << "no copy button";
    ASSERT_TRUE(clickAt(window->topLeft() + *copy, 1));
    // "Copied" shows for a moment: the button grows to the longer word.
    grabScreen().copy(*window).save(artifactPath("chat-program-copied-light.png"));
    EXPECT_TRUE(
        spinUntil([] { return QGuiApplication::clipboard()->text().trimmed() == kFirstPiece.trimmed(); }, 10000))
        << "clicked at " << copy->x() << "," << copy->y() << "; the clipboard holds \""
        << QGuiApplication::clipboard()->text().toStdString() << "\"";
    stop(program);

    // The next start, dark: the conversation is still there, the chrome dark.
    QProcess again;
    const std::optional<QRect> darkWindow = start(again, "dark");
    ASSERT_TRUE(darkWindow.has_value());
    const QImage dark = settled(*darkWindow);
    dark.save(artifactPath("chat-program-reply-dark.png"));
    const QRect darkChat = chatArea(dark);
    ASSERT_FALSE(darkChat.isEmpty());
    EXPECT_LT(qGray(dark.pixel(darkChat.left() / 2, dark.height() / 2)), 60) << "the sidebar is not dark";
    EXPECT_GE(brightTextPixels(dark, darkChat.adjusted(0, 44, 0, -130)), questionAndPiece);
    stop(again);
}

TEST_F(ChatProgramOnX11, KeysAreStoredAndRemovedInTheKeyringFromThePopoverAndTheAPIPage) {
    const QString openai = rawValue(AIProvider::openai);
    const QString deepseek = rawValue(AIProvider::deepseek);
    const auto isWhite = [](const QColor& c) { return c.red() >= 250 && c.green() >= 250 && c.blue() >= 250; };
    // White text: a thin font (Noto Sans) leaves no pixel of it wholly white.
    const auto isWhiteText = [](const QColor& c) { return c.red() >= 225 && c.green() >= 225 && c.blue() >= 225; };

    // The panel, OpenAI without a key: the key is typed and saved in place.
    QProcess panelProgram;
    const std::optional<QRect> panel = start(panelProgram, "light", openai, Place::popover);
    ASSERT_TRUE(panel.has_value()) << "no panel on the Chat tab";
    QImage shot = settled(*panel);
    shot.save(artifactPath("chat-program-setup-popover-light.png"));
    const QRect field = plateOf(shot, shot.rect(), VantleCursor::panel());
    ASSERT_GT(field.width(), 150) << "no key field in the panel's key setup";
    const QRect save = firstLineBelow(shot, field, field.bottom() + 1, 60, isWhiteText);
    ASSERT_FALSE(save.isEmpty()) << "no Save Key under the field";
    ASSERT_TRUE(clickAt(panel->topLeft() + field.center(), 1));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", " sk-panel-1 "}).succeeded());
    ASSERT_TRUE(clickAt(panel->topLeft() + save.center(), 1));
    EXPECT_TRUE(spinUntil([&] { return keysInTheKeyring().value(openai) == "sk-panel-1"; }, 15000))
        << "the panel's key did not reach the keyring as typed, trimmed";
    // With its key the provider's chat takes the setup's place.
    const QRect setupArea = field.united(save);
    ASSERT_TRUE(spinUntil([&] { return boundsOf(grabScreen().copy(*panel), setupArea, isWhiteText).isEmpty(); }, 10000))
        << "the key setup is still shown";
    settled(*panel).save(artifactPath("chat-program-saved-popover-light.png"));
    stop(panelProgram);

    // The window, DeepSeek without a key: its setup leads to the API page,
    // where the key is stored and removed.
    QProcess windowProgram;
    const std::optional<QRect> window = start(windowProgram, "dark", deepseek);
    ASSERT_TRUE(window.has_value()) << "no main window";
    shot = settled(*window);
    shot.save(artifactPath("chat-program-setup-window-dark.png"));
    const QRect chat = chatArea(shot);
    ASSERT_FALSE(chat.isEmpty());
    const QRect openSetup = boundsOf(shot, chat, isWhite);
    ASSERT_GT(openSetup.width(), 60) << "no Open API Setup button";
    ASSERT_TRUE(clickAt(window->topLeft() + openSetup.center(), 1));
    QRect keyField;
    ASSERT_TRUE(spinUntil(
        [&] {
            keyField = plateOf(grabScreen().copy(*window), chat, ChatAppearance::surface());
            return keyField.width() > 150;
        },
        15000))
        << "the API page did not show its key field";
    shot = settled(*window);
    shot.save(artifactPath("chat-program-api-dark.png"));
    const auto isAccent = [](const QColor& c) { return c.red() < 80 && c.green() > 150 && c.blue() > 180; };
    const QRect saveKey = firstLineBelow(shot, keyField, keyField.bottom() + 1, 60, isAccent);
    ASSERT_FALSE(saveKey.isEmpty()) << "no Save Key under the field";
    ASSERT_TRUE(clickAt(window->topLeft() + keyField.center(), 1));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", "sk-window-2"}).succeeded());
    ASSERT_TRUE(clickAt(window->topLeft() + saveKey.center(), 1));
    ASSERT_TRUE(spinUntil([&] { return keysInTheKeyring().value(deepseek) == "sk-window-2"; }, 15000))
        << "the API page's key did not reach the keyring";
    EXPECT_EQ(keysInTheKeyring().value(openai), "sk-panel-1");

    // "Remove Key" stands red beside the save button once a key is stored.
    const auto isRed = [](const QColor& c) { return c.red() > 200 && c.green() < 110 && c.blue() < 110; };
    const QRect besideSave(saveKey.right() + 1, saveKey.top() - 6, chat.right() - saveKey.right(),
                           saveKey.height() + 12);
    QRect remove;
    ASSERT_TRUE(spinUntil(
        [&] {
            shot = grabScreen().copy(*window);
            remove = boundsOf(shot, besideSave, isRed);
            return !remove.isEmpty();
        },
        10000))
        << "no Remove Key";
    shot.save(artifactPath("chat-program-api-saved-dark.png"));
    ASSERT_TRUE(clickAt(window->topLeft() + remove.center(), 1));
    EXPECT_TRUE(spinUntil([&] { return !keysInTheKeyring().contains(deepseek); }, 15000)) << "the key was not removed";
    EXPECT_EQ(keysInTheKeyring().value(openai), "sk-panel-1") << "another provider's key went with it";
    EXPECT_TRUE(spinUntil([&] { return boundsOf(grabScreen().copy(*window), besideSave, isRed).isEmpty(); }, 10000))
        << "Remove Key stays without a key";
    settled(*window).save(artifactPath("chat-program-api-removed-dark.png"));
    stop(windowProgram);

    // The panel's link under the key setup opens the window on the API page.
    QProcess linkProgram;
    const std::optional<QRect> linkPanel = start(linkProgram, "light", rawValue(AIProvider::anthropic), Place::popover);
    ASSERT_TRUE(linkPanel.has_value());
    shot = settled(*linkPanel);
    const QRect linkField = plateOf(shot, shot.rect(), VantleCursor::panel());
    const QRect linkSave = firstLineBelow(shot, linkField, linkField.bottom() + 1, 60, isWhiteText);
    ASSERT_FALSE(linkSave.isEmpty());
    const auto isLink = [](const QColor& c) {
        return c.red() < 90 && c.green() > 70 && c.green() < 160 && c.blue() > 180;
    };
    const QRect link = firstLineBelow(shot, linkField, linkSave.bottom() + 1, 60, isLink);
    ASSERT_GT(link.width(), 60) << "no link to the window's API page";
    ASSERT_TRUE(clickAt(linkPanel->topLeft() + link.center(), 1));
    std::optional<QRect> opened;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const QRect& frame : windowsOf(linkProgram.processId())) {
                if (frame.size() == kMainWindow &&
                    plateOf(grabScreen().copy(frame), QRect(QPoint(), kMainWindow), ChatAppearance::surface()).width() >
                        150) {
                    opened = frame;
                }
            }
            return opened.has_value();
        },
        20000))
        << "the main window did not open on the API page";
    settled(*opened).save(artifactPath("chat-program-api-from-popover-light.png"));
    stop(linkProgram);
}

// A damaged history is set aside and a notice says so under the header: the
// starter cards under it stood cut at the composer. Now all six stand whole
// under the notice, in a low window and in the panel, light and dark. Both
// are too low for the blank around the cards at its full size.
TEST_F(ChatProgramOnX11, StarterCardsStandWholeUnderAHistoryNotice) {
    constexpr QSize kLowWindow{520, 560};
    const auto isWarning = [](const QColor& c) {
        return c.red() > 190 && c.green() > 90 && c.green() < 180 && c.blue() < 90;
    };
    const QString folder = sandbox.home() + "/data/Vantle/chat";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Place place : {Place::window, Place::popover}) {
        for (const QString appearance : {"light", "dark"}) {
            const QString name = QString(place == Place::window ? "window-" : "popover-") + appearance;
            SCOPED_TRACE(name.toStdString());
            QFile damaged(folder + "/" + AIChatStore::historyKey(AIProvider::lmStudio));
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write("not a history");
            damaged.close();
            QProcess program;
            std::optional<QRect> window = start(program, appearance, "LM Studio", place);
            ASSERT_TRUE(window.has_value()) << "no window";
            if (place == Place::window) {
                // The window has the keyboard once shown; the status item's window is named alike.
                ASSERT_TRUE(spinUntil([&] { return focusedWindow() == window; }));
                ASSERT_TRUE(xdotool({"getwindowfocus", "windowsize", "%1", QString::number(kLowWindow.width()),
                                     QString::number(kLowWindow.height())})
                                .succeeded());
                ASSERT_TRUE(spinUntil([&] {
                    return (window = windowOfSize(program.processId(), kLowWindow)).has_value();
                })) << "the window did not take its new size";
            }
            ASSERT_TRUE(spinUntil([&] {
                return boundsOf(grabScreen().copy(*window), QRect(QPoint(), window->size()), isWarning).width() > 100;
            })) << "no notice";
            const QImage shot = settled(*window);
            shot.save(artifactPath("chat-program-notice-starters-" + name + ".png"));
            EXPECT_FALSE(QFile::exists(damaged.fileName())) << "the damaged history was not set aside";

            const QRect chat = place == Place::window ? chatArea(shot) : shot.rect();
            ASSERT_FALSE(chat.isEmpty());
            const StarterCards cards = starterCardsIn(shot, chat);
            EXPECT_EQ(cards.whole.size(), 6);
            // The notice over the cards' columns: the panel's sidebar beside it has an orange mark.
            QRect columns;
            for (const QRect& card : cards.whole) columns |= card;
            const QRect told = boundsOf(shot, QRect(columns.left(), chat.top(), columns.width(), chat.height()),
                                        isWarning);
            // The set-aside path makes it two lines at least.
            EXPECT_GT(told.height(), 20) << "the notice's lines are not shown";
            EXPECT_TRUE(cards.cut.isEmpty()) << "a card is cut at " << cards.cut.value(0).y();
            for (const QRect& card : cards.whole) EXPECT_GT(card.top(), told.bottom()) << "a card under the notice";
            stop(program);
        }
    }
}

// Ten megabytes pasted into the composer held the program for minutes, deaf
// to SIGTERM: the paste is refused before layout, a note says so, and the
// program goes on answering.
TEST_F(ChatProgramOnX11, ATenMegabytePasteIsRefusedWithANoteAndTheProgramAnswers) {
    const auto isWarning = [](const QColor& c) {
        return c.red() > 200 && c.green() > 90 && c.green() < 180 && c.blue() < 90;
    };
    QGuiApplication::clipboard()->setText(QString(10 * 1024 * 1024, 'x'));
    for (const QString appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance.toStdString());
        QProcess program;
        const std::optional<QRect> window = start(program, appearance);
        ASSERT_TRUE(window.has_value()) << "no main window";
        const QRect chat = chatArea(settled(*window));
        ASSERT_FALSE(chat.isEmpty());
        const QRect composer = chat.adjusted(0, chat.height() - 170, 0, 0);
        const QPoint field = window->topLeft() + QPoint(chat.center().x(), chat.bottom() - 80);
        ASSERT_TRUE(clickAt(field, 1));
        ASSERT_TRUE(key("ctrl+v"));
        QImage shot;
        ASSERT_TRUE(spinUntil([&] {
            shot = grabScreen().copy(*window);
            return boundsOf(shot, composer, isWarning).width() > 100;
        })) << "no note under the field";
        shot = settled(*window);
        shot.save(artifactPath("chat-program-paste-refused-" + appearance + ".png"));
        const QRect note = boundsOf(shot, composer, isWarning);
        // The field, just above the note, holds only its muted placeholder and
        // the caret (a bright line in the dark, while it blinks on).
        EXPECT_LT(brightTextPixels(shot, QRect(composer.left(), note.top() - 40, composer.width(), 36)), 24)
            << "text reached the field";

        // Typing reaches the field at once, and the note goes.
        ASSERT_TRUE(xdotool({"type", "--delay", "30", "still here"}).succeeded());
        ASSERT_TRUE(spinUntil([&] {
            shot = grabScreen().copy(*window);
            return boundsOf(shot, composer, isWarning).isEmpty() && brightTextPixels(shot, composer) > 20;
        })) << "the program did not take the typing";
        ASSERT_EQ(program.state(), QProcess::Running) << "the program ended";
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        EXPECT_TRUE(program.waitForFinished(5000)) << "SIGTERM not answered within 5 s";
        stop(program);
    }
}

}  // namespace
}  // namespace vantle::test
