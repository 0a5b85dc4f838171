// The update notice: what the overlay shows for each result of the update
// check, the download question, the timer that announces a newer version
// found by the daily check (and holds back while the settings panel is
// open), and the menu's "Check for updates" against a loopback server.

#include "EditorActionsTestSupport.h"
#include "ProgrammerMenu.h"

#include "../plugin/LoopbackHttpServer.h"

using namespace editor_actions_test;

namespace
{
// The texts the editor is expected to show. 1.0.3 is the newer version and 1.0.2 the installed
// one. The CheckCase replies "1.0.3" and "1.0.2" must produce these same texts.
const juce::String availableMessage = "A new update is available (version: 1.0.3).";
const juce::String upToDateMessage = "You're up to date.\nVersion: 1.0.2";
const juce::String networkMessage =
    "Unable to establish a connection to the server.\nPlease check your Internet connection and retry later.";

// Clears the update check's base URL after each test, because CheckForUpdatesTest points it at a
// loopback server or at an address with no server.
class UpdateNoticeTest : public EditorFixture
{
protected:
    void TearDown() override
    {
        updatecheck::testseams::setBaseUrl ({});
        EditorFixture::TearDown();
    }

    // Puts a status and message into the processor's update state, as a finished update check
    // would.
    void publish (UpdateStatus status, const juce::String& message)
    {
        processor->updateState->publish ({ status, message });
    }

    UpdateStatus status() const { return processor->getUpdateStatus(); }

    // The download address the launched URL is compared with, built from OSTRILON_UPDATE_HOST with
    // the product's PID.
    juce::String downloadPage() const
    {
        return juce::String ("https://") + OSTRILON_UPDATE_HOST + "/?a=downloads&d=zip&PID=PQMW";
    }
};

// ShowUpdateInfo consumes the Available result at once, putting the status back to None. The
// download page is launched only after a Yes answer, and only once.
TEST_F (UpdateNoticeTest, NewerVersionAsksAndYesOpensTheDownloadPageOnce)
{
    publish (UpdateStatus::Available, availableMessage);
    editor->ShowUpdateInfo();

    expectQuestion ("Version Information.", availableMessage + "\nDo you wish to download the update?", "Yes", "No");
    EXPECT_EQ (status(), UpdateStatus::None);
    EXPECT_TRUE (calls.launched.empty()) << "nothing opens before the answer";

    answerQuestion (true);
    ASSERT_EQ (calls.launched.size(), 1u);
    EXPECT_EQ (calls.launched[0].toString (true), downloadPage());
}

TEST_F (UpdateNoticeTest, NewerVersionAnsweredNoOpensNothing)
{
    publish (UpdateStatus::Available, availableMessage);
    editor->ShowUpdateInfo();
    answerQuestion (false);
    EXPECT_TRUE (calls.launched.empty());
    EXPECT_EQ (status(), UpdateStatus::None);
}

// One result kind per test instance. what names the generated test; title and message are the
// notice expected.
struct NoticeCase
{
    const char* what;
    UpdateStatus status;
    juce::String title, message;
};

class UpdateResultNoticeTest : public UpdateNoticeTest, public ::testing::WithParamInterface<NoticeCase>
{
};

TEST_P (UpdateResultNoticeTest, ShowsTheResultOnceWithOneOkButton)
{
    const auto& c = GetParam();
    // An older message is published first, to check that the notice follows the latest publish.
    // For NetworkError an empty message is published, so the network text shown must come from the
    // editor itself.
    publish (UpdateStatus::UpToDate, "You're up to date.\nVersion: 1.0.1"); // an older result's message
    publish (c.status, c.status == UpdateStatus::UpToDate ? upToDateMessage : juce::String());

    editor->ShowUpdateInfo();

    expectNotice (c.title, c.message);
    EXPECT_EQ (status(), UpdateStatus::None);

    // After OK, a second ShowUpdateInfo shows nothing, because the first one already set the
    // status to None.
    editor->innerDialog.buttonClicked (editor->innerDialog.btnOk.get());
    editor->ShowUpdateInfo();
    EXPECT_FALSE (dialog().visible) << "a result is shown once";
    EXPECT_TRUE (calls.launched.empty());
}

INSTANTIATE_TEST_SUITE_P (
    Results, UpdateResultNoticeTest,
    ::testing::Values (NoticeCase { "NetworkError", UpdateStatus::NetworkError, "Network Error.", networkMessage },
                       NoticeCase { "UpToDate", UpdateStatus::UpToDate, "Version Information.", upToDateMessage }),
    [] (const auto& testInfo) { return std::string (testInfo.param.what); });

TEST_F (UpdateNoticeTest, NoResultShowsNothing)
{
    ASSERT_EQ (status(), UpdateStatus::None);
    editor->ShowUpdateInfo();
    EXPECT_FALSE (dialog().visible);
    EXPECT_EQ (status(), UpdateStatus::None);
}

// The editor is rebuilt after publishing, so its constructor runs tick 1. Ticks 2 to 49 show
// nothing, and tick 50 asks the question. The 202 later ticks pass tick 50 twice more, but the
// status is then None, so no second question appears.
TEST_F (UpdateNoticeTest, TimerAnnouncesANewerVersionOnceAtItsFiftiethTick)
{
    editor.reset();
    publish (UpdateStatus::Available, availableMessage);
    editor = std::make_unique<OstrilonAudioProcessorEditor> (*processor); // its first tick runs here

    auto& timer = *editor->uiTimer;
    for (int tick = 2; tick < 50; ++tick)
        timer.timerCallback();
    EXPECT_FALSE (dialog().visible);
    EXPECT_EQ (status(), UpdateStatus::Available);

    timer.timerCallback(); // the 50th
    EXPECT_TRUE (dialog().visible);
    EXPECT_EQ (dialog().title, "Version Information.");
    EXPECT_EQ (status(), UpdateStatus::None);

    answerQuestion (false);
    for (int tick = 0; tick < 202; ++tick)
        timer.timerCallback();
    EXPECT_FALSE (dialog().visible);
}

// NetworkError and UpToDate each get a full 101-tick period, which passes tick 50 once. Neither
// shows a dialog nor changes the status, so the timer announces only Available.
TEST_F (UpdateNoticeTest, TimerLeavesOtherResultsForTheNextCheck)
{
    for (auto result : { UpdateStatus::NetworkError, UpdateStatus::UpToDate })
    {
        publish (result, upToDateMessage);
        for (int tick = 0; tick < 101; ++tick)
            editor->uiTimer->timerCallback();
        EXPECT_FALSE (dialog().visible);
        EXPECT_EQ (status(), result);
    }
}

//==============================================================================
// The download question is modal, and the open settings panel makes the
// editor ignore clicks: with both on screen neither could be answered with
// the mouse. Only one of them holds the window at a time.
class UpdateQuestionAndSettingsTest : public HostedEditorFixture
{
protected:
    void publishNewerVersion() { processor->updateState->publish ({ UpdateStatus::Available, availableMessage }); }
    UpdateStatus status() const { return processor->getUpdateStatus(); }
    // Both conditions are needed because closing the panel hides it but keeps the object.
    bool settingsOpen() const { return editor->settingsPanel != nullptr && editor->settingsPanel->isShowing(); }
};

TEST_F (UpdateQuestionAndSettingsTest, QuestionWaitsUntilTheSettingsPanelIsClosed)
{
    runMenuCommand (GlobalSettingsItem);
    ASSERT_TRUE (settingsOpen());
    publishNewerVersion();

    auto& timer = *editor->uiTimer;
    for (int tick = 0; tick < 202; ++tick) // tick 50 comes twice
        timer.timerCallback();
    EXPECT_FALSE (dialog().visible);
    EXPECT_EQ (status(), UpdateStatus::Available) << "the newer version is still to be announced";

    // Once Close is clicked, at most 101 more ticks reach tick 50 again. The loop stops as soon as
    // the question shows.
    dialog_test::Pointer::click (editor->settingsPanel->getCloseButton());
    ASSERT_FALSE (settingsOpen());
    for (int tick = 0; tick < 101 && ! dialog().visible; ++tick)
        timer.timerCallback();
    expectQuestion ("Version Information.", availableMessage + "\nDo you wish to download the update?", "Yes", "No");
    EXPECT_EQ (status(), UpdateStatus::None);

    // The mouse reaches it.
    dialog_test::Pointer::click (*editor->innerDialog.btnOk);
    // btnOk is the Yes button here. The answer is handled while the message loop runs, so the loop
    // is pumped until no question is pending. Exactly one page is then launched.
    ASSERT_TRUE (messageloop::pumpUntil ([this] { return ! editor->innerDialog.isQuestionPending(); }, 3000));
    EXPECT_EQ (calls.launched.size(), 1u);
}

// The reverse order: the question is already pending, and the menu is stubbed to pick
// GlobalSettingsItem. This means a FILE click would open the settings panel if the menu were
// allowed to show.
TEST_F (UpdateQuestionAndSettingsTest, SettingsPanelCannotOpenOverTheQuestion)
{
    publishNewerVersion();
    editor->ShowUpdateInfo();
    ASSERT_TRUE (editor->innerDialog.isQuestionPending());
    calls.answerMenu = [] (const juce::PopupMenu&, const juce::PopupMenu::Options&) { return static_cast<int> (GlobalSettingsItem); };

    // The question keeps the FILE button from opening the program menu.
    dialog_test::Pointer::click (editor->btnFileMenu);
    EXPECT_EQ (calls.menusShown, 0);
    EXPECT_FALSE (settingsOpen());

    // btnCancel answers No, so nothing is launched, and afterwards the FILE button shows the menu
    // and opens the panel.
    dialog_test::Pointer::click (*editor->innerDialog.btnCancel);
    ASSERT_TRUE (messageloop::pumpUntil ([this] { return ! editor->innerDialog.isQuestionPending(); }, 3000));
    EXPECT_TRUE (calls.launched.empty());

    dialog_test::Pointer::click (editor->btnFileMenu);
    EXPECT_EQ (calls.menusShown, 1);
    EXPECT_TRUE (settingsOpen());
}

//==============================================================================
struct CheckCase
{
    // reply is the version string the loopback server sends back. asks says whether a pending
    // download question is expected.
    const char* what;
    const char* reply; // null: nothing listens
    juce::String title, message;
    bool asks;
};

class CheckForUpdatesTest : public UpdateNoticeTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P (CheckForUpdatesTest, MenuChecksAtOnceAndShowsEveryResult)
{
    const auto& c = GetParam();
    // With a reply, a loopback server serves it and its address replaces the check's base URL.
    // Without one, the base points where nothing listens, so the check ends as a network error.
    std::unique_ptr<LoopbackHttpServer> server;
    if (c.reply != nullptr)
    {
        server = std::make_unique<LoopbackHttpServer> (c.reply);
        ASSERT_FALSE (server->baseUrl().empty());
        updatecheck::testseams::setBaseUrl (server->baseUrl());
    }
    else
    {
        updatecheck::testseams::setBaseUrl (LoopbackHttpServer::addressWithNoServer());
    }

    // The menu command checks at once, without waiting for the timer. The server must see exactly
    // one request, carrying the PID query.
    runMenuCommand (CheckForUpdatesItem);

    if (server != nullptr)
    {
        const auto lines = server->requestLines();
        ASSERT_EQ (lines.size(), 1u);
        EXPECT_EQ (lines[0], "GET /verifyversion.asp?PID=PQMW HTTP/1.1");
    }
    const auto shown = dialog();
    EXPECT_TRUE (shown.visible);
    EXPECT_EQ (shown.title, c.title);
    EXPECT_EQ (shown.message, c.message);
    // Only the Newer reply leaves a question pending. Every case ends with the status back at
    // None.
    EXPECT_EQ (editor->innerDialog.isQuestionPending(), c.asks);
    EXPECT_EQ (status(), UpdateStatus::None);
}

INSTANTIATE_TEST_SUITE_P (
    Replies, CheckForUpdatesTest,
    ::testing::Values (CheckCase { "Newer", "1.0.3", "Version Information.",
                                   availableMessage + "\nDo you wish to download the update?", true },
                       CheckCase { "Same", "1.0.2", "Version Information.", upToDateMessage, false },
                       CheckCase { "NoServer", nullptr, "Network Error.", networkMessage, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.what); });
} // namespace
