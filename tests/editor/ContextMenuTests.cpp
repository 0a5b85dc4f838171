// The MIDI-learn menu: its contents for a mapped and an unmapped parameter,
// every item id range, the learn box with its restore (also against a
// capture under way on another thread), the map commands and map files, and
// the popup-menu click that opens it.

#include "CContextMenu.h"
#include "DialogTestSupport.h"

#include <atomic>
#include <thread>

using namespace dialog_test;
using namespace Ostrilonparam;

namespace
{
// Holds a plain copy of the four atomic fields of a MIDI map entry, so whole entries can be
// compared with == and reported by gtest in one expectation.
struct EntryValues
{
    int cc, channel, minValue, maxValue;
    bool operator== (const EntryValues& other) const
    {
        return cc == other.cc && channel == other.channel && minValue == other.minValue && maxValue == other.maxValue;
    }
};

// gtest finds this through argument-dependent lookup, so a failing EntryValues expectation prints
// as {cc 7, channel 2, 10..90} rather than raw bytes.
void PrintTo (const EntryValues& e, std::ostream* os)
{
    *os << "{cc " << e.cc << ", channel " << e.channel << ", " << e.minValue << ".." << e.maxValue << "}";
}

// Loads each atomic on its own, so the result is not one snapshot if another thread writes the
// entry meanwhile. The threaded tests read only after waiting for their sender.
EntryValues read (const OstrilonAudioProcessor::MidiMapEntry& entry)
{
    return { entry.cc.load(), entry.channel.load(), entry.minValue.load(), entry.maxValue.load() };
}

// Stores the four fields one by one and leaves the entry's spare array untouched, which the spare
// checks further down rely on.
void write (OstrilonAudioProcessor::MidiMapEntry& entry, const EntryValues& v)
{
    entry.cc = v.cc;
    entry.channel = v.channel;
    entry.minValue = v.minValue;
    entry.maxValue = v.maxValue;
}

// An entry with no controller: cc -1, channel 0, range 0..127. The menu test shows channel 0 is
// OMNI, and the map-command test expects the default values to read exactly this too.
const EntryValues unassigned { -1, 0, 0, 127 };

// One line of a menu as the iterator sees it.
struct Line
{
    juce::String text;
    int id;
    bool isHeader, isSeparator, isTicked, hasSubMenu;
    juce::Colour colour;
    // Points into the PopupMenu the line came from and is valid only while that menu lives. That
    // is why each test keeps the built menu in a named local.
    const juce::PopupMenu* subMenu;
};

// Collects only the top-level items, since the iterator is built without its recursive flag.
// Sub-menus are read by calling this again on a line's subMenu.
std::vector<Line> linesOf (const juce::PopupMenu& menu)
{
    std::vector<Line> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.text, item.itemID, item.isSectionHeader, item.isSeparator, item.isTicked,
                           item.subMenu != nullptr, item.colour, item.subMenu.get() });
    }
    return lines;
}

// Returns the ids of the ticked top-level items in menu order, or an empty vector when nothing is
// ticked.
std::vector<int> tickedIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& line : linesOf (menu))
        if (line.isTicked)
            ids.push_back (line.id);
    return ids;
}

// Each test gets the processor from ProcessorTest, a fresh CContextMenu over it, and a
// FakeModalCalls that records and answers every dialog the menu opens.
class ContextMenuTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        // Created only after the base SetUp, because the menu needs the processor.
        menu = std::make_unique<CContextMenu> (processor.get());
    }

    void TearDown() override
    {
        // Reset before the base TearDown so the menu never outlives the processor it points to.
        menu.reset();
        ProcessorTest::TearDown();
    }

    // Feeds one controller message straight into the processor on the calling thread. The JUCE
    // channel is 1-based (1..16), while a map channel of 0 means OMNI.
    void sendController (int channel, int number, int value)
    {
        processor->ProcessMidiMessage (juce::MidiMessage::controllerEvent (channel, number, value));
    }

    // Installed for the fixture's whole lifetime; an unset answer dismisses the menu (0), picks
    // the last button, or cancels the chooser.
    FakeModalCalls modal;
    std::unique_ptr<CContextMenu> menu;
};
} // namespace

//==============================================================================
TEST_F (ContextMenuTest, MenuOfAnUnmappedParameterListsEveryItemInOrder)
{
    const auto built = menu->BuildMidiLearnMenu (Spr_LoP); // sub-menu pointers live as long as it
    const auto lines = linesOf (built);
    // Both colours are compared exactly: one for the learn item, one for every map command.
    const juce::Colour danger (0xFFEE1100), map (0xFF999900);

    // There are 17 lines: a header, the learn item, four field sub-menus, six commands and five
    // separators.
    ASSERT_EQ (lines.size(), 17u);
    EXPECT_TRUE (lines[0].isHeader);
    EXPECT_EQ (lines[0].text, "Spring Low Pass");
    // The separators split the menu into groups: learn, the four fields, two single-parameter
    // commands, two map-wide commands, and two file commands.
    for (size_t i : { 1u, 3u, 8u, 11u, 14u })
        EXPECT_TRUE (lines[i].isSeparator) << i;

    EXPECT_EQ (lines[2].id, 1);
    EXPECT_EQ (lines[2].text, "Start MIDI Learn");
    EXPECT_EQ (lines[2].colour, danger);

    EXPECT_EQ (lines[4].text, "MIDI CC (Not assigned)");
    EXPECT_EQ (lines[5].text, "MIDI Channel (OMNI)");
    EXPECT_EQ (lines[6].text, "Min. Value (0)");
    EXPECT_EQ (lines[7].text, "Max. Value (127)");
    for (size_t i = 4; i <= 7; ++i)
        EXPECT_TRUE (lines[i].hasSubMenu) << i;

    const std::vector<std::pair<int, const char*>> commands { { 1001, "Unassign this parameter" },
                                                              { 1002, "Assign default values" },
                                                              { 1003, "Unassign all parameters" },
                                                              { 1004, "Assign all to default" },
                                                              { 1005, "Load MIDI Map from file" },
                                                              { 1006, "Save MIDI Map to file" } };
    // These are the command positions, skipping the separators at 11 and 14.
    const size_t commandLines[] = { 9, 10, 12, 13, 15, 16 };
    for (size_t k = 0; k < commands.size(); ++k)
    {
        const auto& line = lines[commandLines[k]];
        EXPECT_EQ (line.id, commands[k].first);
        EXPECT_EQ (line.text, commands[k].second);
        EXPECT_EQ (line.colour, map);
        EXPECT_FALSE (line.isTicked);
    }

    // Sub-menus: 128 controllers, OMNI + 16 channels, 128 values each; the
    // unmapped entry ticks no controller, OMNI, 0 (Min) and 127 (Max).
    const auto controllers = linesOf (*lines[4].subMenu);
    // Controller ids are 200 + cc, so 200..327.
    ASSERT_EQ (controllers.size(), 128u);
    EXPECT_EQ (controllers[0].id, 200);
    EXPECT_EQ (controllers[127].id, 327);
    EXPECT_TRUE (tickedIds (*lines[4].subMenu).empty());

    const auto channels = linesOf (*lines[5].subMenu);
    // Channel ids are 400 + channel: OMNI is 400 and channel 16 is 416.
    ASSERT_EQ (channels.size(), 17u);
    EXPECT_EQ (channels[0].text, "OMNI");
    EXPECT_EQ (channels[16].text, "16");
    EXPECT_EQ (channels[16].id, 416);
    EXPECT_EQ (tickedIds (*lines[5].subMenu), std::vector<int> { 400 });

    ASSERT_EQ (linesOf (*lines[6].subMenu).size(), 128u);
    // Min ids are 600 + value, so Min 0 ticks 600. Max ids are 800 + value, so Max 127 ticks 927.
    EXPECT_EQ (tickedIds (*lines[6].subMenu), std::vector<int> { 600 });
    EXPECT_EQ (tickedIds (*lines[7].subMenu), std::vector<int> { 927 });
}

TEST_F (ContextMenuTest, MenuOfAMappedParameterShowsAndTicksItsEntry)
{
    // Worked ids for this entry: cc 7 ticks 207, channel 2 ticks 402, Min 10 ticks 610 and Max 90
    // ticks 890.
    write (processor->midiMap[Dig_Dcy], { 7, 2, 10, 90 });
    const auto built = menu->BuildMidiLearnMenu (Dig_Dcy); // sub-menu pointers live as long as it
    const auto lines = linesOf (built);

    EXPECT_EQ (lines[0].text, "Digital Decay");
    EXPECT_EQ (lines[4].text, "MIDI CC (7)");
    EXPECT_EQ (lines[5].text, "MIDI Channel (2)");
    EXPECT_EQ (lines[6].text, "Min. Value (10)");
    EXPECT_EQ (lines[7].text, "Max. Value (90)");
    EXPECT_EQ (tickedIds (*lines[4].subMenu), std::vector<int> { 207 });
    EXPECT_EQ (tickedIds (*lines[5].subMenu), std::vector<int> { 402 });
    EXPECT_EQ (tickedIds (*lines[6].subMenu), std::vector<int> { 610 });
    EXPECT_EQ (tickedIds (*lines[7].subMenu), std::vector<int> { 890 });

    // A named controller reads number, blank, JUCE's name; an unnamed one
    // ends with the blank.
    const auto controllers = linesOf (*lines[4].subMenu);
    // These two asserts fix the premise: JUCE names controller 7 but not controller 3.
    ASSERT_NE (juce::MidiMessage::getControllerName (7), nullptr);
    ASSERT_EQ (juce::MidiMessage::getControllerName (3), nullptr);
    EXPECT_EQ (controllers[7].text, "7 " + juce::String (juce::MidiMessage::getControllerName (7)));
    EXPECT_EQ (controllers[3].text, "3 ");
}

TEST_F (ContextMenuTest, ValuesOutsideTheSubMenusShowInTheTitlesAndTickNothing)
{
    // Every field lies outside its sub-menu's range, so the titles show the raw numbers and no
    // item in any sub-menu matches.
    write (processor->midiMap[Routing], { 200, 17, -5, 500 });
    const auto built = menu->BuildMidiLearnMenu (Routing); // sub-menu pointers live as long as it
    const auto lines = linesOf (built);

    EXPECT_EQ (lines[4].text, "MIDI CC (200)");
    EXPECT_EQ (lines[5].text, "MIDI Channel (17)");
    EXPECT_EQ (lines[6].text, "Min. Value (-5)");
    EXPECT_EQ (lines[7].text, "Max. Value (500)");
    for (size_t i = 4; i <= 7; ++i)
        EXPECT_TRUE (tickedIds (*lines[i].subMenu).empty()) << i;
    // Routing offers the full 0..127 range like every other parameter.
    EXPECT_EQ (linesOf (*lines[7].subMenu).size(), 128u);
}

//==============================================================================
// Every sub-menu id changes exactly its one field; ids outside the items
// change nothing.
TEST_F (ContextMenuTest, EachItemIdRangeSetsOnlyItsField)
{
    // The start values differ from every value the boundary ids set, so a change to any field
    // shows.
    const EntryValues start { 30, 3, 10, 100 };
    struct Case
    {
        int id;
        EntryValues expected;
    };
    // Each range is tried at its first, a middle and its last id. For example, 274 sets cc 74, 727
    // sets Min 127 and 800 sets Max 0. The ids just outside each range, 0, 2, -1, 1000 and 1007,
    // must change nothing. The learn id 1 and commands 1001..1006 are left out because they open
    // dialogs.
    const Case cases[] = {
        { 200, { 0, 3, 10, 100 } },   { 274, { 74, 3, 10, 100 } },  { 327, { 127, 3, 10, 100 } },
        { 400, { 30, 0, 10, 100 } },  { 405, { 30, 5, 10, 100 } },  { 416, { 30, 16, 10, 100 } },
        { 600, { 30, 3, 0, 100 } },   { 727, { 30, 3, 127, 100 } }, { 800, { 30, 3, 10, 0 } },
        { 927, { 30, 3, 10, 127 } },  { 0, start },                 { 2, start },
        { 199, start },               { 328, start },               { 399, start },
        { 417, start },               { 599, start },               { 728, start },
        { 799, start },               { 928, start },               { 1000, start },
        { 1007, start },              { -1, start },
    };

    // This runs for three parameter indices. The neighbour (param + 1) % NumParams must stay
    // unassigned, and the modulo wraps to 0 if param is the last index.
    for (int param : { 0, 11, 19 })
        for (const auto& c : cases)
        {
            // The whole map is cleared before each case, so a leftover from an earlier case cannot
            // hide a stray write.
            for (auto& entry : processor->midiMap)
                write (entry, unassigned);
            write (processor->midiMap[param], start);
            menu->PerformMidiLearnCommand (param, c.id);
            EXPECT_EQ (read (processor->midiMap[param]), c.expected) << "parameter " << param << ", id " << c.id;
            EXPECT_EQ (read (processor->midiMap[(param + 1) % NumParams]), unassigned);
        }
    // None of these ids may open an alert.
    EXPECT_TRUE (modal.alerts.empty());
}

TEST_F (ContextMenuTest, OpeningShowsTheMenuAtTheMouseAndCarriesOutTheChoice)
{
    juce::String headerSeen;
    // Returns 700 = 600 + 100, which sets Min to 100. A null target component means the menu is
    // not attached to any component.
    modal.answerMenu = [&] (const juce::PopupMenu& shown, const juce::PopupMenu::Options& options)
    {
        headerSeen = linesOf (shown)[0].text;
        EXPECT_EQ (options.getTargetComponent(), nullptr);
        return 600 + 100;
    };
    menu->OpenMidiLearnMenu (Spr_Tns);
    EXPECT_EQ (headerSeen, "Spring Tension");
    EXPECT_EQ (read (processor->midiMap[Spr_Tns]).minValue, 100);

    // Min 100 and Max 20: the direction reverses.
    modal.answerMenu = [] (const juce::PopupMenu&, const juce::PopupMenu::Options&) { return 800 + 20; };
    // Id 820 sets Max to 20 while Min stays 100.
    menu->OpenMidiLearnMenu (Spr_Tns);
    // The entry is then rewritten with cc 7 on OMNI, so a controller can reach it.
    write (processor->midiMap[Spr_Tns], { 7, 0, 100, 20 });
    // Value 10 lies below both ends. With Min above Max the mapping runs the other way, and the
    // test expects the parameter at its top, 1.0.
    sendController (1, 7, 10);
    EXPECT_FLOAT_EQ (processor->params[Spr_Tns]->getValue(), 1.0f);

    // Dismissed: nothing changes.
    modal.answerMenu = nullptr;
    // With no answer the fake returns 0, so the dismissed menu must leave the entry as it was.
    menu->OpenMidiLearnMenu (Spr_Tns);
    EXPECT_EQ (read (processor->midiMap[Spr_Tns]), (EntryValues { 7, 0, 100, 20 }));
    EXPECT_EQ (modal.menusShown, 3);

    // Indices outside the table open nothing.
    menu->OpenMidiLearnMenu (-1);
    // NumParams is one past the last index. menusShown staying at 3 shows the menu returns before
    // showing anything.
    menu->OpenMidiLearnMenu (NumParams);
    EXPECT_EQ (modal.menusShown, 3);
}

//==============================================================================
TEST_F (ContextMenuTest, LearnBoxCapturesControllersAndAbortRestoresTheEntry)
{
    // The loop runs once with Abort and once with OK.
    const EntryValues before { 9, 4, 5, 120 };
    for (const bool abort : { true, false })
    {
        write (processor->midiMap[Spr_Dmp], before);
        modal.alerts.clear();
        // This answer runs while the learn box is open. Two controllers on channel 5 arrive and
        // the last one wins: cc 21, channel 5, with Min and Max kept.
        modal.answerAlert = [&] (const juce::MessageBoxOptions&)
        {
            EXPECT_EQ (processor->midiLearnIndex.load(), Spr_Dmp);
            sendController (5, 20, 64);
            sendController (5, 21, 64);
            EXPECT_EQ (read (processor->midiMap[Spr_Dmp]), (EntryValues { 21, 5, 5, 120 }));
            // Button 1 is Abort and button 0 is OK.
            return abort ? 1 : 0;
        };
        menu->PerformMidiLearnCommand (Spr_Dmp, StartMidiLearnItem);

        EXPECT_EQ (processor->midiLearnIndex.load(), -1);
        // Abort restores the entry saved before learning; OK keeps the captured one.
        EXPECT_EQ (read (processor->midiMap[Spr_Dmp]), abort ? before : (EntryValues { 21, 5, 5, 120 }));

        ASSERT_EQ (modal.alerts.size(), 1u);
        const auto& box = modal.alerts[0];
        EXPECT_EQ (box.getIconType(), juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (box.getTitle(), "MIDI Learn");
        EXPECT_EQ (box.getMessage(), "Move any controller on your MIDI device. Close this window when you're done.");
        ASSERT_EQ (box.getNumButtons(), 2);
        EXPECT_EQ (box.getButtonText (0), "OK, Done.");
        EXPECT_EQ (box.getButtonText (1), "Abort");
        EXPECT_EQ (box.getAssociatedComponent(), nullptr);
    }

    // Learning is off: controllers no longer touch the entry.
    sendController (7, 50, 1);
    // A controller on cc 50, channel 7 arrives after learning is off and must leave the entry
    // unchanged.
    EXPECT_EQ (read (processor->midiMap[Spr_Dmp]), (EntryValues { 21, 5, 5, 120 }));
}

TEST_F (ContextMenuTest, LearnBoxConfirmedWithoutAControllerKeepsTheEntry)
{
    write (processor->midiMap[Dry_Inp], { 12, 0, 0, 127 });
    // A marker in spare checks that confirming without any controller leaves the whole entry
    // alone, spare included.
    processor->midiMap[Dry_Inp].spare[0] = 42;
    // Confirms at once without sending a controller.
    modal.answerAlert = [] (const juce::MessageBoxOptions&) { return 0; };
    menu->PerformMidiLearnCommand (Dry_Inp, StartMidiLearnItem);
    EXPECT_EQ (read (processor->midiMap[Dry_Inp]), (EntryValues { 12, 0, 0, 127 }));
    EXPECT_EQ (processor->midiMap[Dry_Inp].spare[0], 42);
    EXPECT_EQ (processor->midiLearnIndex.load(), -1);
}

// A capture that has read the learn target when the box closes with Abort
// must not land after the restore. The capture is held half-way (target
// read, entry not yet written) until learning has been switched off, then
// completes; the restore has to wait for it.
TEST_F (ContextMenuTest, AbortRestoreWaitsForACaptureUnderWay)
{
    const EntryValues before { 3, 1, 0, 127 };
    write (processor->midiMap[Dig_Rsz], before);

    std::atomic<bool> captureHolding { false };
    // The hook runs on the sending thread between the capture reading the learn target and writing
    // the entry. It spins until learning is switched off (capped at 2 s), then sleeps 30 ms, so a
    // restore that did not wait would run first and the capture's write would land after it.
    processor->midiLearnCaptureHook = [&]
    {
        captureHolding = true;
        const auto giveUp = juce::Time::getMillisecondCounter() + 2000;
        while (processor->midiLearnIndex.load() != -1 && juce::Time::getMillisecondCounter() < giveUp)
            std::this_thread::yield();
        std::this_thread::sleep_for (std::chrono::milliseconds (30)); // the restore, if it does not wait, runs now
    };

    std::thread audio;
    modal.answerAlert = [&] (const juce::MessageBoxOptions&)
    {
        // Started inside the alert answer, so the controller arrives while learning is on and runs
        // the hook on another thread.
        audio = std::thread ([&] { sendController (9, 99, 5); });
        const auto giveUp = juce::Time::getMillisecondCounter() + 2000;
        // Returns Abort only once the capture is held, capped at 2 s so the test fails instead of
        // hanging.
        while (! captureHolding && juce::Time::getMillisecondCounter() < giveUp)
            std::this_thread::yield();
        return 1; // Abort
    };
    menu->PerformMidiLearnCommand (Dig_Rsz, StartMidiLearnItem);
    // The thread is joinable only if the learn box opened. It must be joined before any ASSERT
    // returns, since destroying a joinable std::thread terminates the program.
    const bool learnBoxOpened = audio.joinable();
    if (learnBoxOpened)
        audio.join();
    // Cleared before the asserts because the hook captures this test's locals by reference.
    processor->midiLearnCaptureHook = nullptr;

    ASSERT_TRUE (learnBoxOpened);
    EXPECT_TRUE (captureHolding) << "the capture never reached the learn target";
    EXPECT_EQ (read (processor->midiMap[Dig_Rsz]), before);
}

// The same without a hold: a stream of controllers from another thread
// while learning starts and aborts again and again.
TEST_F (ContextMenuTest, AbortRestoreHoldsUnderAStreamOfControllers)
{
    // running stops the sender; sent counts messages it has handed to the processor.
    std::atomic<bool> running { true };
    std::atomic<int> sent { 0 };
    std::thread audio ([&]
    {
        for (int k = 0; running; ++k)
        {
            // Channels cycle 1..16, controllers 20..69 and values 0..127, so captures keep
            // changing the entry.
            sendController (1 + k % 16, 20 + k % 50, k % 128);
            ++sent;
        }
    });

    int mismatches = 0;
    for (int round = 0; round < 300; ++round)
    {
        // A different entry each round, including channel values up to 16.
        const EntryValues before { round % 128, round % 17, 0, 127 };
        write (processor->midiMap[Spr_Lvl], before);
        modal.answerAlert = [&] (const juce::MessageBoxOptions&)
        {
            // Waits for three more messages while learning is on, so captures really land before
            // the Abort.
            const int target = sent + 3; // let a few captures land
            while (sent < target)
                std::this_thread::yield();
            return 1;
        };
        menu->PerformMidiLearnCommand (Spr_Lvl, StartMidiLearnItem);

        // Waits for three more messages after the restore; any of them writing the entry counts as
        // a mismatch.
        const int target = sent + 3; // later messages must leave it alone
        while (sent < target)
            std::this_thread::yield();
        if (! (read (processor->midiMap[Spr_Lvl]) == before))
            ++mismatches;
    }
    // The sender is stopped and joined before the expectation, so it never outlives the captured
    // locals.
    running = false;
    audio.join();
    EXPECT_EQ (mismatches, 0);
}

// The host may close the editor (and delete the menu) while a modal call of
// the menu is open: learning still ends with the restore, and nothing of the
// deleted menu is used.
TEST_F (ContextMenuTest, EditorClosedDuringTheModalCallsLeavesNothingBehind)
{
    const EntryValues before { 8, 2, 0, 127 };
    write (processor->midiMap[Spr_Tbr], before);
    // Sends a controller that is captured, deletes the menu while the box is open, then aborts.
    modal.answerAlert = [&] (const juce::MessageBoxOptions&)
    {
        sendController (3, 60, 1);
        menu.reset();
        return 1;
    };
    // Choosing the learn item makes the learn box open from inside OpenMidiLearnMenu.
    modal.answerMenu = [] (const juce::PopupMenu&, const juce::PopupMenu::Options&) { return StartMidiLearnItem; };
    menu->OpenMidiLearnMenu (Spr_Tbr);
    EXPECT_EQ (processor->midiLearnIndex.load(), -1);
    EXPECT_EQ (read (processor->midiMap[Spr_Tbr]), before);

    // A new menu replaces the deleted one for the second case.
    menu = std::make_unique<CContextMenu> (processor.get());
    // This time the menu is deleted inside showMenu, and the chosen Min 50 (id 650) must not be
    // applied.
    modal.answerMenu = [&] (const juce::PopupMenu&, const juce::PopupMenu::Options&)
    {
        menu.reset();
        return MinValueItemBase + 50;
    };
    menu->OpenMidiLearnMenu (Spr_Tbr);
    EXPECT_EQ (read (processor->midiMap[Spr_Tbr]), before);
    // The one alert is the learn box from the first case; the second case opened none.
    EXPECT_EQ (modal.alerts.size(), 1u);
}

//==============================================================================
// The four map commands ask first; only YES acts.
TEST_F (ContextMenuTest, MapCommandsAskAndActOnlyOnYes)
{
    struct Case
    {
        int id;
        const char* title;
        const char* message;
        // allParameters means every row changes; clearsSpare means the command also zeroes spare.
        bool allParameters;
        bool clearsSpare;
    };
    const Case cases[] = {
        { 1001, "Reset parameter?", "Are you sure you want to reset this parameter?", false, true },
        { 1002, "Assign default values?", "Are you sure you want to restore this parameter to its default values?", false, false },
        { 1003, "Reset whole map?", "Are you sure you want to reset all parameters?", true, true },
        { 1004, "Revert to default?", "Are you sure you want to revert all parameters to their default values?", true, false },
    };
    const EntryValues mapped { 40, 6, 20, 90 };

    for (const auto& c : cases)
        for (const bool yes : { false, true })
        {
            // Every row starts mapped with a spare marker of 7, so it shows which rows changed and
            // which commands clear spare.
            for (auto& entry : processor->midiMap)
            {
                write (entry, mapped);
                entry.spare[3] = 7;
            }
            modal.alerts.clear();
            // YES is button 0 and NO is button 1.
            modal.answerAlert = [yes] (const juce::MessageBoxOptions&) { return yes ? 0 : 1; };
            menu->PerformMidiLearnCommand (Dig_PDl, c.id);

            ASSERT_EQ (modal.alerts.size(), 1u);
            const auto& box = modal.alerts[0];
            EXPECT_EQ (box.getIconType(), juce::MessageBoxIconType::QuestionIcon);
            EXPECT_EQ (box.getTitle(), c.title);
            EXPECT_EQ (box.getMessage(), c.message);
            ASSERT_EQ (box.getNumButtons(), 2);
            EXPECT_EQ (box.getButtonText (0), "YES");
            EXPECT_EQ (box.getButtonText (1), "NO");

            for (int p = 0; p < NumParams; ++p)
            {
                // Rows change only on YES: every row for the map-wide commands, and only Dig_PDl
                // for the others.
                const bool changed = yes && (c.allParameters || p == Dig_PDl);
                // No table row has a default controller: defaults read -1 too.
                EXPECT_EQ (read (processor->midiMap[p]), changed ? unassigned : mapped) << c.id << " p " << p;
                // Unassign (1001) and reset-all (1003) zero spare; the default-value commands keep
                // it.
                EXPECT_EQ (processor->midiMap[p].spare[3], changed && c.clearsSpare ? 0 : 7) << c.id << " p " << p;
            }
        }
}

//==============================================================================
class ContextMenuFileTest : public ContextMenuTest
{
protected:
    void SetUp() override
    {
        ContextMenuTest::SetUp();
        // getNonexistentChildFile picks a name not yet taken in the home directory, so a leftover
        // folder from an earlier run cannot clash.
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("ostrilon-maps", "");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        // Removes the folder together with every map file a test wrote into it.
        folder.deleteRecursively();
        ContextMenuTest::TearDown();
    }

    juce::File folder;
};

TEST_F (ContextMenuFileTest, SaveWritesTheMapToTheChosenPathAsChosen)
{
    write (processor->midiMap[Spr_HiP], { 33, 4, 1, 99 });
    const auto chosen = folder.getChildFile ("my map"); // no extension is added
    // The chooser's answer is the full path, returned exactly as given.
    modal.answerFile = [&] (const ModalCalls::FileRequest&) { return chosen.getFullPathName(); };
    menu->PerformMidiLearnCommand (Spr_LoP, SaveMidiMapItem);

    ASSERT_EQ (modal.fileRequests.size(), 1u);
    const auto& request = modal.fileRequests[0];
    EXPECT_EQ (request.title, "Save as...");
    // Save starts from MidiMap.xml in the current working directory.
    EXPECT_EQ (request.initialFileOrDirectory, juce::File::getCurrentWorkingDirectory().getChildFile ("MidiMap.xml"));
    EXPECT_EQ (request.filePatterns, "*");
    EXPECT_FALSE (request.useNativeDialog);
    EXPECT_FALSE (request.treatFilePackagesAsDirectories);
    // The chooser flags are compared exactly as passed.
    EXPECT_EQ (request.flags, 0x86);

    ASSERT_TRUE (chosen.existsAsFile());
    EXPECT_TRUE (modal.notices.empty());

    // Read back into another processor's map.
    write (processor->midiMap[Spr_HiP], unassigned);
    // The cleared entry is loaded back from the saved file, so the values must survive the round
    // trip.
    ASSERT_TRUE (processor->LoadMidiMapFromFile (chosen.getFullPathName()));
    EXPECT_EQ (read (processor->midiMap[Spr_HiP]), (EntryValues { 33, 4, 1, 99 }));
}

TEST_F (ContextMenuFileTest, CancelledChoosersDoNothing)
{
    write (processor->midiMap[Spr_HiP], { 33, 4, 1, 99 });
    // With no file answer the fake returns an empty string, which both commands treat as a
    // cancelled chooser.
    menu->PerformMidiLearnCommand (Spr_LoP, SaveMidiMapItem);
    menu->PerformMidiLearnCommand (Spr_LoP, LoadMidiMapItem);
    EXPECT_EQ (modal.fileRequests.size(), 2u);
    EXPECT_TRUE (modal.notices.empty());
    EXPECT_EQ (read (processor->midiMap[Spr_HiP]), (EntryValues { 33, 4, 1, 99 }));
    // The folder stays empty, so the cancelled save wrote nothing there.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (ContextMenuFileTest, LoadReadsAMapAndWarnsAboutAnythingElse)
{
    const auto good = folder.getChildFile ("good.xml");
    write (processor->midiMap[Dig_Lvl], { 11, 12, 13, 14 });
    // The good file is written by the processor itself, then the entry is cleared so a successful
    // load shows.
    processor->SaveMidiMapToFile (good.getFullPathName());
    write (processor->midiMap[Dig_Lvl], unassigned);

    const auto wrongRoot = folder.getChildFile ("settings.xml");
    // Three bad inputs: well-formed XML with another root element, text that is not XML, and a
    // path never created. Each must give one warning and no change.
    ASSERT_TRUE (wrongRoot.replaceWithText ("<OTLSETTINGS><SETTING ID=\"glb_stt\" Value=\"0\"/></OTLSETTINGS>"));
    const auto garbage = folder.getChildFile ("garbage.bin");
    ASSERT_TRUE (garbage.replaceWithText ("\x01\x02 not xml <<"));
    const auto missing = folder.getChildFile ("missing.xml");

    juce::File answer;
    // Captures answer by reference, so each loop pass can point the chooser at another file.
    modal.answerFile = [&] (const ModalCalls::FileRequest&) { return answer.getFullPathName(); };

    for (const auto& bad : { wrongRoot, garbage, missing })
    {
        modal.notices.clear();
        answer = bad;
        menu->PerformMidiLearnCommand (Spr_LoP, LoadMidiMapItem);
        ASSERT_EQ (modal.notices.size(), 1u) << bad.getFileName();
        const auto& notice = modal.notices[0];
        EXPECT_EQ (notice.getIconType(), juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (notice.getTitle(), "MIDI Map");
        EXPECT_EQ (notice.getMessage(), "This file does not contain a valid MIDI map");
        ASSERT_EQ (notice.getNumButtons(), 1);
        EXPECT_EQ (notice.getButtonText (0), "Ouch...");
        // A failed load must leave Dig_Lvl unassigned.
        EXPECT_EQ (read (processor->midiMap[Dig_Lvl]), unassigned);
    }

    modal.notices.clear();
    answer = good;
    menu->PerformMidiLearnCommand (Spr_LoP, LoadMidiMapItem);
    EXPECT_TRUE (modal.notices.empty());
    EXPECT_EQ (read (processor->midiMap[Dig_Lvl]), (EntryValues { 11, 12, 13, 14 }));

    // The last request belongs to the successful load; load starts in the working directory
    // itself.
    const auto& request = modal.fileRequests.back();
    EXPECT_EQ (request.title, "Open file...");
    EXPECT_EQ (request.initialFileOrDirectory, juce::File::getCurrentWorkingDirectory());
    EXPECT_EQ (request.filePatterns, "*");
    EXPECT_FALSE (request.useNativeDialog);
    EXPECT_FALSE (request.treatFilePackagesAsDirectories);
    EXPECT_EQ (request.flags, 5);
}

//==============================================================================
// The popup-menu click on a slider that the menu listens to, through the
// window's peer: right button or Control opens the slider's menu, a plain
// left click does not.
TEST_F (ContextMenuTest, PopupMenuClickOnASliderOpensItsParametersMenu)
{
    // The knob's component id names a parameter; the stranger's id names none.
    juce::Component window;
    window.setSize (300, 200);
    juce::Slider knob, stranger;
    knob.setComponentID ("Dig_HSh");
    stranger.setComponentID ("NotAParameter");
    for (auto* slider : { &knob, &stranger })
    {
        slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0); // as the knobs: the slider takes the whole click
        // The menu listens to each slider only, not to its children.
        slider->addMouseListener (menu.get(), false);
        window.addAndMakeVisible (*slider);
    }
    knob.setBounds (10, 10, 100, 100);
    stranger.setBounds (150, 10, 100, 100);
    // Puts the window on the desktop with a peer, which Pointer needs in order to send events.
    ScreenWindow onScreen (window);

    juce::String opened;
    // Records the shown header and returns 0, so nothing is chosen.
    modal.answerMenu = [&] (const juce::PopupMenu& shown, const juce::PopupMenu::Options&)
    {
        opened = linesOf (shown)[0].text;
        return 0;
    };

    // A plain left click must not open a menu.
    Pointer::click (knob, { 50, 50 }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (modal.menusShown, 0);

    // A right click opens the menu of the parameter named by the knob's id.
    Pointer::click (knob, { 50, 50 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (modal.menusShown, 1);
    EXPECT_EQ (opened, "Digital High Shelf");

    // Control with the left button also opens it.
    Pointer::click (knob, { 50, 50 },
                    static_cast<juce::ModifierKeys::Flags> (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (modal.menusShown, 2);

    // A slider whose id is no parameter opens nothing.
    Pointer::click (stranger, { 50, 50 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (modal.menusShown, 2);

    // The menu is detached from both sliders before the test ends.
    for (auto* slider : { &knob, &stranger })
        slider->removeMouseListener (menu.get());
}
