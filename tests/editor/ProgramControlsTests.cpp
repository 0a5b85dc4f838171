// The program controls of the editor: the program list and renaming on the
// label, stepping with ">>" and "<<", storing with WRITE and its slot
// chooser, the label refresh, and the hidden spots that open the about
// screen. The editor sits in a window on the (virtual) screen and gets its
// presses through its peer; menus and the slot chooser are answered by the test.

#include "EditorActionsTestSupport.h"
#include "ProgrammerMenu.h"

using namespace editor_actions_test;
using dialog_test::Pointer;
using dialog_test::ScreenWindow;

namespace
{
// A plain left press: it opens the program list on the label and stores into the current slot on
// WRITE.
constexpr auto leftButton = juce::ModifierKeys::leftButtonModifier;
// A left press with Control, used in these tests as the popup-menu click. It starts renaming on
// the label and opens the slot chooser on WRITE.
constexpr auto controlClick = static_cast<juce::ModifierKeys::Flags> (juce::ModifierKeys::leftButtonModifier
                                                                       | juce::ModifierKeys::ctrlModifier);

// A copy of one menu item's ID, text and state, so the menu can still be checked after the answer
// has returned.
struct MenuItemView
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

// MenuItemIterator walks the menu's top-level items in menu order.
std::vector<MenuItemView> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItemView> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return items;
}

class ProgramControlsTest : public EditorFixture
{
protected:
    // The window is made after the fixture's SetUp because it is built on *editor; presses then
    // reach the editor through the window's peer.
    void SetUp() override
    {
        EditorFixture::SetUp();
        window = std::make_unique<ScreenWindow> (*editor);
    }

    // The window is reset first, the reverse of SetUp, since it was built on the editor the
    // fixture set up.
    void TearDown() override
    {
        window.reset();
        EditorFixture::TearDown();
    }

    // Selects a program as the host would and lets the label follow.
    void select (int program)
    {
        processor->setCurrentProgram (program);
        // Runs the UI timer's callback at once instead of waiting for the timer, so the label
        // shows the new program before the test goes on.
        editor->uiTimer->timerCallback();
    }

    // The program list opened by a plain click on the label, answered with item.
    std::vector<MenuItemView> openProgramList (int item)
    {
        std::vector<MenuItemView> shown;
        // The test's calls object answers the menu while the click is handled, so shown is filled
        // before this function returns. item is a menu ID, the program number + 1, with 0 for a
        // dismissed menu.
        calls.answerMenu = [&shown, this, item] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
        {
            shown = itemsOf (menu);
            // The list must be placed at the label.
            EXPECT_EQ (options.getTargetComponent(), &label());
            return item;
        };
        Pointer::click (label(), label().getLocalBounds().getCentre(), leftButton);
        return shown;
    }

    std::unique_ptr<ScreenWindow> window;
};

//==============================================================================
TEST_F (ProgramControlsTest, ProgramListOffersEverySlotAndChoosingOneRecallsIt)
{
    select (3);
    // Item 6 is program 5, since menu IDs are program + 1; program 3 is current, so only its entry
    // is ticked.
    const auto shown = openProgramList (6);

    ASSERT_EQ (calls.menusShown, 1);
    ASSERT_EQ (shown.size(), 128u);
    for (int i = 0; i < 128; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (shown[(size_t) i].id, i + 1);
        EXPECT_EQ (shown[(size_t) i].text, processor->getProgramName (i));
        EXPECT_TRUE (shown[(size_t) i].enabled);
        EXPECT_EQ (shown[(size_t) i].ticked, i == 3);
    }

    EXPECT_EQ (processor->getCurrentProgram(), 5);
    // Choosing a program recalls all of its stored values into the live parameters.
    EXPECT_EQ (integerValues (*processor), valuesOf (processor->programs[5]));
    EXPECT_EQ (label().getText(), "Tunnel");
}

TEST_F (ProgramControlsTest, ChoosingTheCurrentProgramRecallsNothingAndShowsItsStoredName)
{
    label().setText ("Renamed", juce::sendNotification); // a rename not yet stored
    // An unsaved edit, which is kept below because the chosen program is already current.
    setIntegerValue (*processor, Ostrilonparam::Dig_Dcy, 3);

    // Item 1 is program 0, the program current after SetUp.
    openProgramList (1);

    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (integerValues (*processor)[Ostrilonparam::Dig_Dcy], 3);
    // The label goes back to the stored name while the edit buffer keeps the rename.
    EXPECT_EQ (label().getText(), "This is Ostrilon");
    EXPECT_EQ (nameOf (processor->editBuffer.name), "Renamed");
}

TEST_F (ProgramControlsTest, DismissedProgramListChangesNothing)
{
    select (2);
    setIntegerValue (*processor, Ostrilonparam::Spr_Dcy, 9);
    const auto before = integerValues (*processor);

    // Item 0 stands for a dismissed list.
    openProgramList (0);

    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_EQ (integerValues (*processor), before);
    EXPECT_EQ (label().getText(), "Large Hall");
}

//==============================================================================
// Renaming: a popup-menu click (Control held here; the right button in the
// window tests) opens the label's text editor.

struct RenameCase
{
    const char* what;
    juce::String typed;
    bool commitWithReturn;
    juce::String expectedEditBufferName;
};

class RenameTest : public ProgramControlsTest, public ::testing::WithParamInterface<RenameCase>
{
};

TEST_P (RenameTest, ReturnCommitsToTheEditBufferAndEscapeDiscards)
{
    const auto& c = GetParam();
    // With Control held, the press opens the label's text editor instead of the program list, so
    // no menu is shown.
    Pointer::click (label(), label().getLocalBounds().getCentre(), controlClick);
    auto* textEditor = label().getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr) << "no text editor after a popup-menu click";
    EXPECT_EQ (calls.menusShown, 0);

    // Passing false sends no change message, so only the key below ends the edit.
    textEditor->setText (c.typed, false);
    textEditor->keyPressed (juce::KeyPress (c.commitWithReturn ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
    ASSERT_TRUE (messageloop::pumpUntil ([this] { return ! label().isBeingEdited(); }, 3000)); // the key acts through a message

    EXPECT_FALSE (label().isBeingEdited());
    // Return stores the typed name in the edit buffer, cut to 127 characters; Escape leaves the
    // old name in place.
    EXPECT_EQ (nameOf (processor->editBuffer.name), c.expectedEditBufferName);
    // Neither name field of stored program 0 changes: renaming touches only the edit buffer.
    EXPECT_EQ (nameOf (processor->programs[0].name), "This is Ostrilon");
    EXPECT_EQ (nameOf (processor->programs[0].nameCopy), "This is Ostrilon");

    // The list keeps the stored name until the program is stored.
    const auto shown = openProgramList (0);
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown[0].text, "This is Ostrilon");
}

// Each case is named in the test output after its what field.
INSTANTIATE_TEST_SUITE_P (
    Label, RenameTest,
    ::testing::Values (RenameCase { "Return", "My Hall", true, "My Hall" },
                       RenameCase { "ReturnLong", juce::String::repeatedString ("b", 200), true,
                                    juce::String::repeatedString ("b", 127) },
                       RenameCase { "Escape", "Never Mind", false, "This is Ostrilon" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.what); });

TEST_F (ProgramControlsTest, ProgramChangeWhileTypingDropsTheTypedName)
{
    Pointer::click (label(), label().getLocalBounds().getCentre(), controlClick);
    ASSERT_NE (label().getCurrentTextEditor(), nullptr);
    label().getCurrentTextEditor()->setText ("Half typed", false);

    processor->setCurrentProgram (7); // a host or MIDI program change
    // On this tick the label follows program 7. It leaves editing and drops the typed text, and
    // the edit buffer takes the new program's name.
    editor->uiTimer->timerCallback();

    EXPECT_FALSE (label().isBeingEdited());
    EXPECT_EQ (label().getText(), "Gated Delay");
    EXPECT_EQ (nameOf (processor->editBuffer.name), "Gated Delay");
}

TEST_F (ProgramControlsTest, RenameAfterAWaitingProgramChangeNamesTheNewProgram)
{
    // A change to program 7 is pending but not yet applied.
    leaveProgramChangeWaiting (*processor, 7);

    // The rename applies the pending change before naming the edit buffer, so the name lands on
    // program 7.
    label().setText ("After The Change", juce::sendNotification);
    EXPECT_EQ (processor->getCurrentProgram(), 7) << "the older change goes first";

    // The audio block finds nothing left waiting: the program stays 7, the name stays, and the
    // values are those of program 7.
    runAudioBlock (*processor);
    EXPECT_EQ (processor->getCurrentProgram(), 7);
    EXPECT_EQ (nameOf (processor->editBuffer.name), "After The Change");
    EXPECT_EQ (integerValues (*processor), valuesOf (processor->programs[7]));
}

//==============================================================================
struct StepCase
{
    // A direction of 0 steps back by one and any other value steps forward by one, so 5 from 64
    // gives 65.
    int start, direction, expected;
};

class StepTest : public ProgramControlsTest, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P (StepTest, StepsWithinTheBankAndShowsTheStoredName)
{
    const auto& c = GetParam();
    select (c.start);
    // A typed name, which the step must replace with the stored name of the new program.
    label().setText ("Typed", juce::sendNotification);
    const auto valuesBefore = integerValues (*processor);

    editor->ShiftProgram (c.direction);

    EXPECT_EQ (processor->getCurrentProgram(), c.expected);
    EXPECT_EQ (label().getText(), processor->getProgramName (c.expected));
    // At the ends (0 going back, 127 going forward) the program does not change and nothing is
    // recalled, so the live values stay as they were.
    if (c.expected == c.start)
        EXPECT_EQ (integerValues (*processor), valuesBefore) << "nothing is recalled at the ends";
    else
        EXPECT_EQ (integerValues (*processor), valuesOf (processor->programs[c.expected]));
}

INSTANTIATE_TEST_SUITE_P (Buttons, StepTest,
                          ::testing::Values (StepCase { 0, 0, 0 }, StepCase { 0, 1, 1 }, StepCase { 1, 0, 0 },
                                             StepCase { 64, 5, 65 }, StepCase { 127, 1, 127 }, StepCase { 127, 0, 126 }));

TEST_F (ProgramControlsTest, NextAndPreviousButtonsStep)
{
    // Two presses from program 0 reach 2, and one press back reaches 1.
    Pointer::click (editor->btnNextProgram);
    Pointer::click (editor->btnNextProgram);
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    Pointer::click (editor->btnPrevProgram);
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_EQ (label().getText(), "Medium Hall");
}

TEST_F (ProgramControlsTest, ProgramChangesMadeInTheWindowTellTheHostAtOnce)
{
    // Counts the program-level and per-parameter notifications the processor sends to its
    // listeners.
    programtest::HostChangeCounter host;
    processor->addListener (&host);
    struct Case
    {
        const char* action;
        std::function<void()> act;
        int displayUpdates;
    };
    // The cases run in turn on one processor, so >> steps from the program the fixture left and
    // the list then picks item 11 (program 10). Only the first two change the program and so
    // update the host's display; UNDO and Reset send only parameter changes.
    const Case cases[] = {
        { ">>", [this] { Pointer::click (editor->btnNextProgram); }, 1 },
        { "program list", [this] { openProgramList (11); }, 1 },
        { "UNDO Editing", [this] { runMenuCommand (UndoEditingItem); }, 0 },
        { "Reset Program", [this] { runMenuCommand (ResetProgramItem); answerQuestion (true); }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        // Both counters start from zero for each case.
        host.changes = host.parameterChanges = 0;
        c.act();
        EXPECT_EQ (host.changes, c.displayUpdates);
        // Every parameter must be reported during the action itself, at least one notice each.
        EXPECT_GE (host.parameterChanges, numParams);

        // Nothing left for the timer to tell.
        const int heard = host.parameterChanges;
        // Running the deferred work afterwards must add no notifications, which shows nothing was
        // left for the timer.
        processor->deliverDeferredProgramWork();
        EXPECT_EQ (host.changes, c.displayUpdates);
        EXPECT_EQ (host.parameterChanges, heard);
    }
    processor->removeListener (&host);
}

//==============================================================================
TEST_F (ProgramControlsTest, UpdateProgramLabelShowsTheEditBufferNameOrTheGivenText)
{
    processor->setCurrentProgram (4);
    OstrilonAudioProcessor::writeProgramName (processor->editBuffer.name, "Edited Arena");

    // An empty text means the edit buffer name, which here differs from program 4's stored name.
    editor->UpdateProgramLabel ({});
    EXPECT_EQ (label().getText(), "Edited Arena");
    EXPECT_EQ (editor->lastShownProgram, 4);

    processor->setCurrentProgram (6);
    // A given text is shown as it stands; lastShownProgram still records the now-current program
    // 6.
    editor->UpdateProgramLabel ("Given");
    EXPECT_EQ (label().getText(), "Given");
    EXPECT_EQ (editor->lastShownProgram, 6);
}

//==============================================================================
// WRITE

TEST_F (ProgramControlsTest, WriteStoresTheLiveProgramIntoTheCurrentSlotAndTheBankFile)
{
    select (5);
    label().setText ("Stored Name", juce::sendNotification);
    // A different value for each parameter, so a mixed-up index in the record would show.
    const auto values = distinctValues (1);
    for (int i = 0; i < numParams; ++i)
        setIntegerValue (*processor, i, values[(size_t) i]);

    // A plain left press on WRITE stores into the current slot, with no chooser.
    Pointer::click (editor->btnWriteProgram, { 30, 10 }, leftButton);

    // The stored record must carry the header fields, the label's name in both name fields, the
    // category, and for each parameter its ID, its integer value and the parameter's normalised
    // value.
    const auto& record = processor->programs[5];
    EXPECT_EQ (std::memcmp (record.magic, "LTOP", 4), 0);
    EXPECT_EQ (record.version, 0x00010002u);
    EXPECT_EQ (nameOf (record.name), "Stored Name");
    EXPECT_EQ (nameOf (record.nameCopy), "Stored Name");
    EXPECT_STREQ (record.category, "Fx|Reverb|Stereo");
    for (int i = 0; i < numParams; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_STREQ (record.params[i].id, Ostrilonparam::FxParams[i].id);
        EXPECT_EQ (record.params[i].valueMidi, values[(size_t) i]);
        EXPECT_EQ (record.params[i].valueFloat, processor->params[(size_t) i]->getValue());
    }
    // Storing keeps program 5 current and leaves the live values unchanged.
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (integerValues (*processor), values);

    juce::MemoryBlock file;
    ASSERT_TRUE (bankFile().loadFileAsData (file));
    // The bank file holds the programs back to back, so slot 5 starts at 5 × programBytes and must
    // equal the in-memory record byte for byte.
    ASSERT_EQ (file.getSize(), (size_t) OstrilonAudioProcessor::bankBytes);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (file.getData()) + 5 * OstrilonAudioProcessor::programBytes,
                            &record, sizeof (record)),
               0);

    // The notice title, the message with the name and the zero-based slot number, and the button
    // text.
    expectNotice ("Program stored.", "Program <<Stored Name>> Stored to location n. 5", "Cool.");
}

TEST_F (ProgramControlsTest, WriteIntoTheFirstSlotCutsLongNamesAndCountsFromZero)
{
    // The name comes from the label's text, which is set here without notifying the label's
    // listeners.
    label().setText (juce::String::repeatedString ("n", 200), juce::dontSendNotification);
    editor->WriteProgram (0);

    // 200 characters are cut to 127, with the terminating zero at index 127.
    EXPECT_EQ (nameOf (processor->programs[0].name), juce::String::repeatedString ("n", 127));
    EXPECT_EQ (processor->programs[0].name[127], 0);
    EXPECT_TRUE (dialog().message.endsWith (">> Stored to location n. 0"));
}

TEST_F (ProgramControlsTest, WriteThatCannotReachTheDiskSaysSoAndKeepsTheSlotInMemory)
{
    const auto defaultBank = bankFile();
    juce::MemoryBlock before;
    ASSERT_TRUE (defaultBank.loadFileAsData (before));
    // Points the bank file into a folder that cannot be written; the default bank file read above
    // must stay as it was.
    processor->bankFilePath = unwritableFolder().getChildFile ("Ostrilon_DefaultBank.OTLBank").getFullPathName();
    label().setText ("Kept In Memory", juce::dontSendNotification);

    // The slot in memory is still written and becomes current even though saving fails.
    editor->WriteProgram (9);

    EXPECT_EQ (nameOf (processor->programs[9].name), "Kept In Memory");
    EXPECT_EQ (processor->getCurrentProgram(), 9);
    expectNotice ("Program not stored.", "There was an error trying to write the requested file.");

    juce::MemoryBlock after;
    ASSERT_TRUE (defaultBank.loadFileAsData (after));
    EXPECT_EQ (after, before);
}

// The slot chooser of a popup-menu click on WRITE.
class SlotChooserTest : public ProgramControlsTest
{
protected:
    // Answers the chooser: the item chosen before pressing the button, or
    // CANCEL when slot is negative. Records what the chooser offered.
    void answerChooser (int slot)
    {
        // Runs in place of the modal loop for the chooser, where the list's IDs are slot + 1. It
        // returns 0 whichever button is pressed, so the slot travels only through the list's
        // selection and the button.
        calls.answerModalLoop = [this, slot] (juce::Component& component)
        {
            auto* selector = dynamic_cast<WriteProgramSelector*> (&component);
            EXPECT_EQ (selector, &editor->programSelector);
            if (selector == nullptr)
                return 0;
            // These are read before the selection changes, so they record what the chooser opened
            // with.
            offeredSelectedId = selector->getProgramList().getSelectedId();
            offeredItems = selector->getProgramList().getNumItems();
            offeredNameOfSlot7 = selector->getProgramList().getItemText (7);
            if (slot >= 0)
            {
                selector->getProgramList().setSelectedId (slot + 1, juce::dontSendNotification);
                // buttonClicked is called directly rather than through a press on the screen.
                selector->buttonClicked (&selector->getWriteButton());
            }
            else
            {
                selector->buttonClicked (&selector->getCancelButton());
            }
            return 0;
        };
    }

    int offeredSelectedId = 0;
    int offeredItems = 0;
    juce::String offeredNameOfSlot7;
};

TEST_F (SlotChooserTest, CancelStoresNothing)
{
    select (4);
    setIntegerValue (*processor, Ostrilonparam::Spr_Tns, 1);
    // Snapshots of the programs in memory and of the bank file, compared after the cancel.
    const auto bankBefore = juce::MemoryBlock (processor->programs, sizeof (processor->programs));
    juce::MemoryBlock fileBefore;
    bankFile().loadFileAsData (fileBefore);
    answerChooser (-1);

    Pointer::click (editor->btnWriteProgram, { 30, 10 }, controlClick);

    // The chooser opens on the current slot (4, ID 5) and lists all 128 slots; item index 7 is
    // slot 7.
    EXPECT_EQ (offeredSelectedId, 5);
    EXPECT_EQ (offeredItems, 128);
    EXPECT_EQ (offeredNameOfSlot7, "Gated Delay");
    EXPECT_EQ (juce::MemoryBlock (processor->programs, sizeof (processor->programs)), bankBefore);
    juce::MemoryBlock fileAfter;
    bankFile().loadFileAsData (fileAfter);
    EXPECT_EQ (fileAfter, fileBefore);
    EXPECT_EQ (processor->getCurrentProgram(), 4);
    // No notice follows a cancel.
    EXPECT_FALSE (dialog().visible);
}

TEST_F (SlotChooserTest, ChosenSlotIsStoredAndBecomesCurrentWithoutARecall)
{
    select (4);
    const auto values = distinctValues (3);
    for (int i = 0; i < numParams; ++i)
        setIntegerValue (*processor, i, values[(size_t) i]);
    // Slot 100 is list ID 101.
    answerChooser (100);

    Pointer::click (editor->btnWriteProgram, { 30, 10 }, controlClick);

    EXPECT_EQ (processor->getCurrentProgram(), 100);
    // The live values are neither recalled from slot 100 nor changed, so they equal what was
    // stored.
    EXPECT_EQ (integerValues (*processor), values);
    EXPECT_EQ (valuesOf (processor->programs[100]), values);
    // The stored name is the one shown for program 4 when it was selected.
    EXPECT_EQ (nameOf (processor->programs[100].name), "Live Arena");
    EXPECT_EQ (nameOf (processor->programs[4].name), "Live Arena") << "the slot left is not touched";
    EXPECT_EQ (dialog().message, "Program <<Live Arena>> Stored to location n. 100");

    // The label keeps the stored name at the next tick.
    editor->uiTimer->timerCallback();
    EXPECT_EQ (label().getText(), "Live Arena");
}

//==============================================================================
// Hidden spots on the background

struct HotSpotCase
{
    // A press position in editor coordinates, and whether that press should show the about screen.
    int x, y;
    bool opens;
};

class HotSpotTest : public ProgramControlsTest, public ::testing::WithParamInterface<HotSpotCase>
{
};

TEST_P (HotSpotTest, OnlyTheTwoTopCornersOpenTheAboutScreen)
{
    const auto& c = GetParam();
    ASSERT_FALSE (editor->aboutScreen.isVisible());
    Pointer::click (*editor, { c.x, c.y }, leftButton);
    EXPECT_EQ (editor->aboutScreen.isVisible(), c.opens) << "press at " << c.x << ", " << c.y;
}

// The opening points sit at the corners of the two areas, x 5..244 and 685..799 with y 5..44. Each
// other point lies one pixel outside one of their edges.
INSTANTIATE_TEST_SUITE_P (Background, HotSpotTest,
                          ::testing::Values (HotSpotCase { 5, 5, true }, HotSpotCase { 244, 44, true },
                                             HotSpotCase { 685, 5, true }, HotSpotCase { 799, 44, true },
                                             HotSpotCase { 245, 20, false }, HotSpotCase { 684, 20, false },
                                             HotSpotCase { 100, 45, false }, HotSpotCase { 4, 20, false },
                                             HotSpotCase { 100, 4, false }));
} // namespace
