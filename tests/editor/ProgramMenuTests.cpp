// The program menu of the FILE button: the menu as built, every command
// with its success and failure paths (files in a scratch folder), the
// questions answered YES and NO, and the file chooser's rules.

#include "EditorActionsTestSupport.h"
#include "ProgrammerMenu.h"

#include <utility>

using namespace editor_actions_test;

namespace
{
class ProgramMenuTest : public EditorFixture
{
protected:
    // Copies the whole programs array byte for byte, so comparing two images catches a change to
    // any slot, including names and magic fields, not just parameter values.
    juce::MemoryBlock bankImage() const { return { processor->programs, sizeof (processor->programs) }; }

    // Writes one record, then resizes the block to size with zero-filling. A size one below sizeof
    // (Record) drops the last byte and one above appends a zero byte, which is how the bad-program
    // cases build their short and long files.
    juce::File writeProgramFile (const juce::String& name, const Record& record, size_t size = sizeof (Record))
    {
        juce::MemoryBlock data (&record, sizeof (record));
        data.setSize (size, true);
        const auto file = scratch.getChildFile (name);
        // EXPECT rather than ASSERT: a failed write is reported, but the file is still returned
        // and the test carries on to its own checks.
        EXPECT_TRUE (writeBytes (file, data.getData(), data.getSize()));
        return file;
    }

    // A bank whose slot k is named "Imported k" and holds distinctValues (k).
    juce::File writeBankFile (const juce::String& name, size_t size = OstrilonAudioProcessor::bankBytes,
                              bool withMagic = true)
    {
        // Every slot gets its own name and value set, so a test can tell which slot landed where.
        // For example, after an import programs[127] must be named "Imported 127".
        std::vector<Record> bank;
        for (int k = 0; k < 128; ++k)
            bank.push_back (recordWith (("Imported " + juce::String (k)).toRawUTF8(), distinctValues (k)));
        // Only slot 0's magic is overwritten; the WrongMagic bank case expects that alone to
        // reject the whole file.
        if (! withMagic)
            std::memcpy (bank[0].magic, "POTL", 4);
        juce::MemoryBlock data (bank.data(), bank.size() * sizeof (Record));
        // Same resize as writeProgramFile: bankBytes - 1 drops the last byte, and programBytes
        // keeps just the first record.
        data.setSize (size, true);
        const auto file = scratch.getChildFile (name);
        EXPECT_TRUE (writeBytes (file, data.getData(), data.getSize()));
        return file;
    }

    // Edits the live parameters so that later comparisons can show whether a command kept,
    // replaced or restored the live state.
    void moveSomeKnobs()
    {
        setIntegerValue (*processor, Ostrilonparam::Spr_Dcy, 5);
        setIntegerValue (*processor, Ostrilonparam::Dig_Rsz, 120);
        setIntegerValue (*processor, Ostrilonparam::Routing, 2);
    }
};

//==============================================================================
TEST_F (ProgramMenuTest, MenuHoldsFifteenCommandsInFiveSections)
{
    // One expected menu entry. Separators carry no text, id or colour, and headers carry text
    // only.
    struct Row
    {
        enum Kind { header, item, separator } kind;
        int id;
        const char* text;
        juce::uint32 colour;
    };
    // Entry k of the built menu is compared with expected[k], so inserting or moving a row shifts
    // every later comparison. The ids 1 to 15 are the values runMenuCommand passes as commands.
    const Row expected[] = {
        { Row::header, 0, "PROGRAM FILES", 0 },
        { Row::item, 1, "Import Program", MenuTextColour },
        { Row::item, 2, "Export Program", MenuTextColour },
        { Row::separator, 0, "", 0 },
        { Row::header, 0, "BANK FILES", 0 },
        { Row::item, 3, "Import Bank", MenuTextColour },
        { Row::item, 4, "Export Bank", MenuTextColour },
        { Row::separator, 0, "", 0 },
        { Row::header, 0, "PROGRAM FUNCTIONS", 0 },
        { Row::item, 5, "UNDO Editing", MenuUndoColour },
        { Row::item, 6, "Reset Program", MenuDangerColour },
        { Row::item, 7, "Copy to clipboard", MenuTextColour },
        { Row::item, 8, "Paste from clipboard", MenuTextColour },
        { Row::separator, 0, "", 0 },
        { Row::header, 0, "BANK FUNCTIONS", 0 },
        { Row::item, 9, "Reset Whole Bank", MenuDangerColour },
        { Row::item, 10, "Reload Factory Bank", MenuTextColour },
        { Row::separator, 0, "", 0 },
        { Row::header, 0, "OTHER", 0 },
        { Row::item, 11, "Global Settings", MenuTextColour },
        { Row::item, 12, "User's Manual", MenuTextColour },
        { Row::item, 13, "Support & F.A.Q.", MenuTextColour },
        { Row::item, 14, "Check for updates", MenuTextColour },
        { Row::item, 15, "About", MenuTextColour },
    };

    // Pins the three colour constants to fixed values, so the table below compares against those
    // values rather than just against the same symbols.
    EXPECT_EQ (MenuTextColour, 0xFFF0F0F0u);
    EXPECT_EQ (MenuUndoColour, 0xFF11EE00u);
    EXPECT_EQ (MenuDangerColour, 0xFFEE1100u);

    const auto menu = editor->BuildProgrammerMenu();
    size_t row = 0;
    // row counts every entry, headers and separators included. ASSERT_LT stops before indexing
    // past the table when the menu has extra entries, and the check after the loop catches a menu
    // with fewer.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++row)
    {
        ASSERT_LT (row, std::size (expected));
        const auto& item = it.getItem();
        const auto& want = expected[row];
        SCOPED_TRACE (want.text);
        EXPECT_EQ (item.isSectionHeader, want.kind == Row::header);
        EXPECT_EQ (item.isSeparator, want.kind == Row::separator);
        // A separator has no text, id or colour, so only its kind is checked.
        if (want.kind == Row::separator)
            continue;
        EXPECT_EQ (item.text, want.text);
        // Headers are checked by text alone; items also have their id, colour, enabled state,
        // tick, submenu and image checked.
        if (want.kind == Row::item)
        {
            EXPECT_EQ (item.itemID, want.id);
            EXPECT_EQ (item.colour, juce::Colour (want.colour));
            EXPECT_TRUE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
            EXPECT_EQ (item.subMenu, nullptr);
            EXPECT_EQ (item.image, nullptr);
        }
    }
    EXPECT_EQ (row, std::size (expected));
}

TEST_F (ProgramMenuTest, FileButtonOpensTheMenuAtTheMouse)
{
    // Hosts the editor in a window on screen so the simulated click can reach the FILE button.
    dialog_test::ScreenWindow window (*editor);
    bool atMouse = false;
    // Stands in for the popup and returns 0, a dismissal, so no command runs. It records whether
    // the options name neither a target component nor a target area, which is how a JUCE popup
    // ends up at the mouse position.
    calls.answerMenu = [&atMouse] (const juce::PopupMenu&, const juce::PopupMenu::Options& options)
    {
        atMouse = options.getTargetComponent() == nullptr && options.getTargetScreenArea().isEmpty();
        return 0;
    };
    dialog_test::Pointer::click (editor->btnFileMenu);
    EXPECT_EQ (calls.menusShown, 1);
    EXPECT_TRUE (atMouse);
}

TEST_F (ProgramMenuTest, DismissedMenuOrUnknownCommandChangesNothing)
{
    moveSomeKnobs();
    const auto bank = bankImage();
    const auto values = integerValues (*processor);

    // 0 is the dismissed-menu result; 16, -1 and 99 lie outside the ids 1 to 15 listed above. Each
    // one must leave the bank, the live values and the current program as they were.
    for (int itemId : { 0, 16, -1, 99 })
    {
        runMenuCommand (itemId);
        EXPECT_EQ (bankImage(), bank);
        EXPECT_EQ (integerValues (*processor), values);
        EXPECT_EQ (processor->getCurrentProgram(), 0);
    }
    // Checked once after all four ids: no notice, file request, browser launch, about screen or
    // settings panel came from any of them.
    EXPECT_FALSE (dialog().visible);
    EXPECT_TRUE (calls.fileRequests.empty());
    EXPECT_TRUE (calls.launched.empty());
    EXPECT_FALSE (editor->aboutScreen.isVisible());
    EXPECT_EQ (editor->settingsPanel, nullptr);
}

//==============================================================================
// Import and export of programs

TEST_F (ProgramMenuTest, ImportProgramRecallsTheFileWithoutTouchingTheBank)
{
    // Slot 2 is made current so the test can confirm that an import neither switches program nor
    // writes into slot 2.
    processor->setCurrentProgram (2);
    const auto values = distinctValues (7);
    const auto file = writeProgramFile ("Imported.OTLProgram", recordWith ("From File", values));
    const auto bank = bankImage();
    // Queues the path that the next file request will return.
    chooseFile (file.getFullPathName());

    runMenuCommand (ImportProgramItem);

    EXPECT_EQ (integerValues (*processor), values);
    EXPECT_EQ (nameOf (processor->editBuffer.name), "From File");
    EXPECT_EQ (label().getText(), "From File");
    // The import reaches only the edit buffer, the parameters and the label; the bank stays
    // byte-identical.
    EXPECT_EQ (bankImage(), bank);
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_FALSE (dialog().visible);
}

// One bad-file scenario. what becomes the generated test's name; size is the number of bytes
// actually written; withMagic false corrupts the magic field; exists false leaves the path absent.
struct BadFileCase
{
    const char* what;
    size_t size;
    bool withMagic;
    bool exists;
};

class ImportBadProgramTest : public ProgramMenuTest, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P (ImportBadProgramTest, SaysItWasNoProgramFileAndChangesNothing)
{
    const auto& c = GetParam();
    auto record = recordWith ("Bad", distinctValues (2));
    if (! c.withMagic)
        std::memcpy (record.magic, "POTL", 4);
    // When exists is false, this path in scratch is never created, so the chooser returns a
    // missing file.
    auto file = scratch.getChildFile ("Bad.OTLProgram");
    if (c.exists)
        file = writeProgramFile ("Bad.OTLProgram", record, c.size);
    // The edits come after the file is written and before the snapshots, so a rejected import must
    // leave these edited values in place.
    moveSomeKnobs();
    const auto values = integerValues (*processor);
    // A raw copy of the edit buffer also catches a partial write, such as the name "Bad", which
    // parameter values alone would miss.
    const auto editBuffer = juce::MemoryBlock (&processor->editBuffer, sizeof (Record));
    const auto bank = bankImage();
    chooseFile (file.getFullPathName());

    runMenuCommand (ImportProgramItem);

    expectNotice ("Import Program", "This was not a valid Program file.");
    EXPECT_EQ (integerValues (*processor), values);
    EXPECT_EQ (juce::MemoryBlock (&processor->editBuffer, sizeof (Record)), editBuffer);
    EXPECT_EQ (bankImage(), bank);
    // The label still shows the name it had at the start, so nothing from the rejected file
    // reached the display.
    EXPECT_EQ (label().getText(), "This is Ostrilon");
}

// Four cases, each with a single fault: one byte short of programBytes, one byte over it, the
// right size with corrupted magic, and no file at all. The lambda turns what into the test name.
INSTANTIATE_TEST_SUITE_P (Files, ImportBadProgramTest,
                          ::testing::Values (BadFileCase { "OneByteShort", OstrilonAudioProcessor::programBytes - 1, true, true },
                                             BadFileCase { "OneByteLong", OstrilonAudioProcessor::programBytes + 1, true, true },
                                             BadFileCase { "WrongMagic", OstrilonAudioProcessor::programBytes, false, true },
                                             BadFileCase { "Missing", OstrilonAudioProcessor::programBytes, true, false }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.what); });

TEST_F (ProgramMenuTest, CancelledChooserEndsEveryFileCommandSilently)
{
    moveSomeKnobs();
    const auto bank = bankImage();
    const auto values = integerValues (*processor);
    // An empty path stands for a chooser the user cancelled.
    chooseFile ({});

    for (int itemId : { ImportProgramItem, ExportProgramItem, ImportBankItem, ExportBankItem })
        runMenuCommand (itemId);

    // Four requests show that every file command did ask for a file. The scratch folder staying
    // empty shows that neither export created anything after the cancel.
    EXPECT_EQ (calls.fileRequests.size(), 4u);
    EXPECT_EQ (bankImage(), bank);
    EXPECT_EQ (integerValues (*processor), values);
    EXPECT_FALSE (dialog().visible);
    EXPECT_EQ (scratch.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (ProgramMenuTest, ExportProgramWritesTheStoredRecordUnderTheProposedName)
{
    processor->setCurrentProgram (3);
    // Runs the UI timer once by hand so the label shows program 3's stored name before it is
    // overwritten.
    editor->uiTimer->timerCallback();
    label().setText ("Renamed Plate", juce::sendNotification); // not stored
    moveSomeKnobs();
    // Returns the proposed file name, moved into the scratch folder, as if the user accepted the
    // suggestion.
    calls.answerFile = [this] (const ModalCalls::FileRequest& request)
    {
        return scratch.getChildFile (request.initialFileOrDirectory.getFileName()).getFullPathName();
    };

    runMenuCommand (ExportProgramItem);

    ASSERT_EQ (calls.fileRequests.size(), 1u);
    // The proposed name follows the label text.
    EXPECT_EQ (calls.fileRequests[0].initialFileOrDirectory.getFileName(), "Renamed Plate.OTLProgram");
    juce::MemoryBlock written;
    ASSERT_TRUE (scratch.getChildFile ("Renamed Plate.OTLProgram").loadFileAsData (written));
    // The written bytes are slot 3 as stored, not the edited knobs. Its name is "Plate", not the
    // label text, so the label only chooses the file name.
    EXPECT_EQ (written, juce::MemoryBlock (&processor->programs[3], sizeof (Record)));
    EXPECT_EQ (nameOf (static_cast<const Record*> (written.getData())->name), "Plate");
    expectNotice ("Export Program", "Program exported successfully.");
}

TEST_F (ProgramMenuTest, ExportsIntoAFolderThatCannotBeWrittenSayTheFileWasNotWritten)
{
    // The returned path is a regular file, as the last check confirms, so no child path under it
    // can be created, whatever the permissions.
    const auto folder = unwritableFolder();
    const auto bank = bankImage();

    chooseFile (folder.getChildFile ("Program.OTLProgram").getFullPathName());
    runMenuCommand (ExportProgramItem);
    expectNotice ("Export Program", "There was an error trying to write the requested file.");
    // Dismisses the first notice with OK so that the bank export can show its own notice.
    editor->innerDialog.buttonClicked (editor->innerDialog.btnOk.get());

    chooseFile (folder.getChildFile ("Bank.OTLBank").getFullPathName());
    runMenuCommand (ExportBankItem);
    expectNotice ("Export Bank", "There was an error trying to write the requested file.");

    EXPECT_EQ (bankImage(), bank);
    // The blocking file is still there; neither failed export removed or replaced it.
    EXPECT_TRUE (folder.existsAsFile());
}

TEST_F (ProgramMenuTest, ExportIntoAReadOnlyFolderSaysTheFileWasNotWritten)
{
    // Permission bits do not stop root, so a read-only folder would not make the write fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    const auto folder = scratch.getChildFile ("read-only");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // Creating a file inside a read-only directory fails for a non-root user, which drives the
    // error path.
    ASSERT_TRUE (folder.setReadOnly (true));

    chooseFile (folder.getChildFile ("Bank.OTLBank").getFullPathName());
    runMenuCommand (ExportBankItem);
    expectNotice ("Export Bank", "There was an error trying to write the requested file.");
}

//==============================================================================
// Import and export of banks

TEST_F (ProgramMenuTest, ExportBankWritesTheWholeBank)
{
    // The name has no extension; the chooser appends .OTLBank, so the file lands as All.OTLBank,
    // as the extension cases below also require.
    chooseFile (scratch.getChildFile ("All").getFullPathName());
    runMenuCommand (ExportBankItem);

    juce::MemoryBlock written;
    ASSERT_TRUE (scratch.getChildFile ("All.OTLBank").loadFileAsData (written));
    // The written file is exactly the in-memory bank.
    EXPECT_EQ (written, bankImage());
    expectNotice ("Export Bank", "Program Bank exported successfully.");
}

TEST_F (ProgramMenuTest, ImportBankReplacesTheBankAndSelectsItsFirstProgram)
{
    // Starting at slot 5 shows that a bank import moves the selection back to slot 0.
    processor->setCurrentProgram (5);
    const auto file = writeBankFile ("New.OTLBank");
    chooseFile (file.getFullPathName());

    runMenuCommand (ImportBankItem);

    EXPECT_EQ (nameOf (processor->programs[127].name), "Imported 127");
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    // The live values are those of slot 0 in the imported bank, distinctValues (0).
    EXPECT_EQ (integerValues (*processor), distinctValues (0));
    EXPECT_EQ (label().getText(), "Imported 0");
    EXPECT_EQ (editor->lastShownProgram, 0);
    EXPECT_FALSE (dialog().visible);
    // The import also rewrites the bank file at bankFilePath at the full bankBytes size.
    EXPECT_EQ (juce::File (processor->bankFilePath).getSize(), OstrilonAudioProcessor::bankBytes);
    EXPECT_EQ (nameOf (processor->programs[0].name), "Imported 0");
}

TEST_F (ProgramMenuTest, ImportBankWhileTheFirstProgramIsCurrentShowsTheNewFirstProgram)
{
    // Program 0 is already current, so no program change happens; the import must still recall the
    // new slot 0 over the moved knobs.
    ASSERT_EQ (processor->getCurrentProgram(), 0);
    moveSomeKnobs();
    chooseFile (writeBankFile ("New.OTLBank").getFullPathName());

    runMenuCommand (ImportBankItem);

    EXPECT_EQ (integerValues (*processor), distinctValues (0));
    EXPECT_EQ (nameOf (processor->editBuffer.name), "Imported 0");
    EXPECT_EQ (label().getText(), "Imported 0");
}

class ImportBadBankTest : public ProgramMenuTest, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P (ImportBadBankTest, SaysItWasNoBankFileAndKeepsTheBank)
{
    const auto& c = GetParam();
    auto file = scratch.getChildFile ("Bad.OTLBank");
    if (c.exists)
        file = writeBankFile ("Bad.OTLBank", c.size, c.withMagic);
    // Slot 4 is made current after the file is written, and the snapshots are taken afterwards, so
    // a rejected import must keep slot 4 and its live values.
    processor->setCurrentProgram (4);
    const auto bank = bankImage();
    const auto values = integerValues (*processor);
    chooseFile (file.getFullPathName());

    runMenuCommand (ImportBankItem);

    expectNotice ("Import Bank", "This was not a valid Program Bank file.");
    EXPECT_EQ (bankImage(), bank);
    EXPECT_EQ (integerValues (*processor), values);
    EXPECT_EQ (processor->getCurrentProgram(), 4);
}

// Bank cases: one byte short, a file the size of a single program, the right size with slot 0's
// magic corrupted, and a missing file.
INSTANTIATE_TEST_SUITE_P (Files, ImportBadBankTest,
                          ::testing::Values (BadFileCase { "OneByteShort", OstrilonAudioProcessor::bankBytes - 1, true, true },
                                             BadFileCase { "OneProgram", OstrilonAudioProcessor::programBytes, true, true },
                                             BadFileCase { "WrongMagic", OstrilonAudioProcessor::bankBytes, false, true },
                                             BadFileCase { "Missing", OstrilonAudioProcessor::bankBytes, true, false }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.what); });

//==============================================================================
// Program functions

TEST_F (ProgramMenuTest, UndoReturnsToTheProgramAsLastRecalled)
{
    processor->setCurrentProgram (1);
    // The values stored in slot 1, which the undo below must bring back over the moved knobs.
    const auto stored = valuesOf (processor->programs[1]);
    moveSomeKnobs();
    runMenuCommand (UndoEditingItem);
    EXPECT_EQ (integerValues (*processor), stored);

    // After an import the imported program is the one to return to.
    const auto imported = distinctValues (4);
    chooseFile (writeProgramFile ("I.OTLProgram", recordWith ("I", imported)).getFullPathName());
    // The import replaces the undo target, so from here undo returns to the imported values, not
    // to slot 1.
    runMenuCommand (ImportProgramItem);
    moveSomeKnobs();
    runMenuCommand (UndoEditingItem);
    EXPECT_EQ (integerValues (*processor), imported);
    EXPECT_FALSE (dialog().visible);
}

TEST_F (ProgramMenuTest, ResetProgramAnsweredNoChangesNothing)
{
    processor->setCurrentProgram (5);
    moveSomeKnobs();
    const auto values = integerValues (*processor);

    runMenuCommand (ResetProgramItem);
    // The question appears first; nothing may change until it is answered.
    expectQuestion ("Reset Program?", "Are you sure you want to reset this Program to its default value?");
    EXPECT_EQ (integerValues (*processor), values) << "nothing happens before the answer";
    answerQuestion (false);

    EXPECT_EQ (integerValues (*processor), values);
    EXPECT_FALSE (dialog().visible);
}

TEST_F (ProgramMenuTest, ResetProgramAnsweredYesRecallsTheInitProgramAndKeepsTheSlot)
{
    processor->setCurrentProgram (5);
    // A raw snapshot of slot 5: reset works on the live program only and must leave the stored
    // slot byte-identical.
    const auto slot = juce::MemoryBlock (&processor->programs[5], sizeof (Record));
    moveSomeKnobs();

    runMenuCommand (ResetProgramItem);
    answerQuestion (true);

    EXPECT_EQ (integerValues (*processor), tableDefaults());
    // The init program's name carries the slot number, 5 here.
    EXPECT_EQ (label().getText(), "Init Program 5");
    EXPECT_EQ (juce::MemoryBlock (&processor->programs[5], sizeof (Record)), slot);

    // Undo after a reset goes back to the defaults, so the reset program has become the one last
    // recalled.
    moveSomeKnobs();
    runMenuCommand (UndoEditingItem);
    EXPECT_EQ (integerValues (*processor), tableDefaults());
}

TEST_F (ProgramMenuTest, PasteBeforeAnyCopyDoesNothing)
{
    moveSomeKnobs();
    const auto values = integerValues (*processor);
    runMenuCommand (PasteFromClipboardItem);
    EXPECT_EQ (integerValues (*processor), values);
    // With no copy made, clipboardValid stays false and the paste leaves the live values alone.
    EXPECT_FALSE (processor->clipboardValid);
    EXPECT_FALSE (dialog().visible);
}

TEST_F (ProgramMenuTest, CopyThenPasteBringsBackTheStoredProgram)
{
    processor->setCurrentProgram (2);
    const auto stored = valuesOf (processor->programs[2]);
    moveSomeKnobs();
    // Edited knobs and a changed label are not stored. The paste below returns slot 2's stored
    // values and its name "Large Hall", so copy takes the stored record.
    label().setText ("Not Stored", juce::sendNotification);

    runMenuCommand (CopyToClipboardItem);
    EXPECT_TRUE (processor->clipboardValid);
    // An edit after the copy, so the paste has something to overwrite.
    setIntegerValue (*processor, Ostrilonparam::Spr_LoP, 0);
    // Slot 9 becomes current so the paste target differs from the copied slot; the paste must keep
    // slot 9 and leave the bank untouched.
    processor->setCurrentProgram (9);
    const auto bank = bankImage();

    runMenuCommand (PasteFromClipboardItem);

    EXPECT_EQ (integerValues (*processor), stored);
    EXPECT_EQ (label().getText(), "Large Hall");
    EXPECT_EQ (nameOf (processor->editBuffer.name), "Large Hall");
    EXPECT_EQ (bankImage(), bank) << "the bank changes only when the user stores";
    EXPECT_EQ (processor->getCurrentProgram(), 9);
    EXPECT_FALSE (dialog().visible);
}

TEST_F (ProgramMenuTest, ProgramChangeArrivingAsThePasteStartsGoesFirstAndThePasteStays)
{
    processor->setCurrentProgram (2);
    const auto stored = valuesOf (processor->programs[2]);
    runMenuCommand (CopyToClipboardItem);
    processor->setCurrentProgram (9);

    // The audio thread's block comes just after the paste has taken the bank.
    bool arrived = false;
    // Runs when the paste begins writing. std::exchange returns false only the first time, so
    // exactly one program change to 5 is left waiting, and arrived records that the hook fired.
    processor->programWriteStartHook = [&]
    {
        if (! std::exchange (arrived, true))
            leaveProgramChangeWaiting (*processor, 5);
    };
    runMenuCommand (PasteFromClipboardItem);
    // The hook captures the local arrived by reference, so it is cleared before the test's locals
    // go out of scope.
    processor->programWriteStartHook = nullptr;

    ASSERT_TRUE (arrived);
    // The waiting program change was taken first, yet the pasted values and name are what remain.
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (integerValues (*processor), stored);
    EXPECT_EQ (nameOf (processor->editBuffer.name), "Large Hall");
    EXPECT_EQ (label().getText(), "Large Hall");

    // A further audio block must not apply anything left over that would replace the pasted state.
    runAudioBlock (*processor); // nothing is left waiting to undo the paste
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (integerValues (*processor), stored);
}

//==============================================================================
// Bank functions

TEST_F (ProgramMenuTest, ResetWholeBankAnsweredNoChangesNothing)
{
    const auto bank = bankImage();
    runMenuCommand (ResetWholeBankItem);
    // The question appears first; answering NO must leave the bank byte-identical.
    expectQuestion ("Reset Bank?", "Are you sure you want to reset the whole Bank?");
    answerQuestion (false);
    EXPECT_EQ (bankImage(), bank);
}

TEST_F (ProgramMenuTest, ResetWholeBankFillsBankAndFileWithInitPrograms)
{
    // Starting at slot 3 shows that a bank reset moves the selection to slot 0.
    processor->setCurrentProgram (3);
    runMenuCommand (ResetWholeBankItem);
    answerQuestion (true);

    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (label().getText(), "Init Program 0");
    EXPECT_EQ (integerValues (*processor), tableDefaults());

    juce::MemoryBlock file;
    ASSERT_TRUE (bankFile().loadFileAsData (file));
    // The size must match before the block is read as 128 records; ASSERT stops the test rather
    // than reading past a short buffer.
    ASSERT_EQ (file.getSize(), (size_t) OstrilonAudioProcessor::bankBytes);
    const auto* records = static_cast<const Record*> (file.getData());
    for (int i = 0; i < 128; ++i)
    {
        // Each stored slot must equal GenerateInitProgram (i) byte for byte, so every init name
        // carries its own slot number.
        const auto init = OstrilonAudioProcessor::GenerateInitProgram (i);
        EXPECT_EQ (std::memcmp (&records[i], &init, sizeof (Record)), 0) << "slot " << i;
    }
}

TEST_F (ProgramMenuTest, ResetWholeBankOnTheFirstProgramRecallsTheNewFirstProgram)
{
    // Program 0 is current, so there is no program change; the reset must still replace the moved
    // knobs with the defaults.
    moveSomeKnobs();
    runMenuCommand (ResetWholeBankItem);
    answerQuestion (true);

    EXPECT_EQ (integerValues (*processor), tableDefaults());
    EXPECT_EQ (label().getText(), "Init Program 0");
}

TEST_F (ProgramMenuTest, ResetWholeBankThatCannotReachTheDiskStillResetsTheBankInMemory)
{
    // Points the bank file at a path that cannot be created. The reset must still fill the bank in
    // memory, as slot 77's name shows, and must not show a notice.
    processor->bankFilePath = unwritableFolder().getChildFile ("Ostrilon_DefaultBank.OTLBank").getFullPathName();
    runMenuCommand (ResetWholeBankItem);
    answerQuestion (true);
    EXPECT_EQ (nameOf (processor->programs[77].name), "Init Program 77");
    EXPECT_FALSE (dialog().visible);
}

TEST_F (ProgramMenuTest, ReloadFactoryBankRestoresAndRewritesTheFactoryPrograms)
{
    // The bank is first reset to init programs, so the reload is seen to bring the factory names
    // back; slot 6 then shows that the reload selects slot 0.
    runMenuCommand (ResetWholeBankItem);
    answerQuestion (true);
    processor->setCurrentProgram (6);

    runMenuCommand (ReloadFactoryBankItem);
    expectQuestion ("Reload Factory Bank?", "Are you sure you want to reload the Factory Bank?");
    answerQuestion (true);

    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (label().getText(), "This is Ostrilon");
    // Slot 15's factory name shows the factory data returned, and the bank file on disk is
    // rewritten to match memory.
    EXPECT_EQ (nameOf (processor->programs[15].name), "Stereo Type4");
    juce::MemoryBlock file;
    ASSERT_TRUE (bankFile().loadFileAsData (file));
    EXPECT_EQ (file, bankImage());
}

TEST_F (ProgramMenuTest, ReloadFactoryBankAnsweredNoChangesNothing)
{
    runMenuCommand (ResetWholeBankItem);
    answerQuestion (true);
    const auto bank = bankImage();

    runMenuCommand (ReloadFactoryBankItem);
    // After the init reset, answering NO must keep the init bank as it was.
    answerQuestion (false);
    EXPECT_EQ (bankImage(), bank);
}

TEST_F (ProgramMenuTest, QuestionPendingWhenTheEditorClosesDoesNothing)
{
    const auto bank = bankImage();
    // The question is left open while the editor is destroyed. Pumping the message loop lets any
    // pending callback run, and the bank must still be unchanged afterwards.
    runMenuCommand (ResetWholeBankItem);
    editor.reset();
    messageloop::pump (50);
    EXPECT_EQ (bankImage(), bank);
}

//==============================================================================
// Other

TEST_F (ProgramMenuTest, GlobalSettingsOpensTheSettingsPanel)
{
    // The settings panel is attached to the editor's parent, so the editor is placed in an 800 by
    // 430 host first.
    juce::Component host;
    host.setSize (800, 430);
    host.addAndMakeVisible (*editor);

    runMenuCommand (GlobalSettingsItem);

    ASSERT_NE (editor->settingsPanel, nullptr);
    EXPECT_EQ (editor->settingsPanel->getParentComponent(), &host);
    EXPECT_EQ (editor->settingsPanel->getNumCheckboxes(), 3);
    // Detaches the editor before the local host is destroyed, since the fixture keeps the editor
    // alive past this scope.
    host.removeChildComponent (editor.get());
}

TEST_F (ProgramMenuTest, ManualAndSupportOpenTheirPagesInTheBrowser)
{
    runMenuCommand (UsersManualItem);
    runMenuCommand (SupportItem);
    ASSERT_EQ (calls.launched.size(), 2u);
    // Both pages are built on OSTRILON_UPDATE_HOST over https; launched keeps the order in which
    // the commands ran.
    const juce::String site = juce::String ("https://") + OSTRILON_UPDATE_HOST;
    EXPECT_EQ (calls.launched[0].toString (true), site + "/?a=downloads&d=pdf&PID=PQMW");
    EXPECT_EQ (calls.launched[1].toString (true), site + "/?a=support");
    EXPECT_FALSE (dialog().visible);
}

TEST_F (ProgramMenuTest, AboutShowsTheAboutScreen)
{
    runMenuCommand (AboutItem);
    EXPECT_TRUE (editor->aboutScreen.isVisible());
}

//==============================================================================
// The file chooser

struct ChooserCase
{
    bool isImport, isProgram;
    const char* title;
    const char* pattern;
    int flags;
};

class FileChooserTest : public ProgramMenuTest, public ::testing::WithParamInterface<ChooserCase>
{
};

TEST_P (FileChooserTest, OpensTheFrameworksDialogFilteredToItsKind)
{
    const auto& c = GetParam();
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Before any confirmed choice, the chooser starts in the user's documents folder.
    EXPECT_EQ (editor->lastDirectory, documents.getFullPathName());
    label().setText ("Hall 1", juce::dontSendNotification);

    // No answer is queued, so the request comes back empty, just as a cancelled chooser does.
    EXPECT_EQ (editor->getFileImportExportProgramOrBank (c.isImport, c.isProgram), "");

    ASSERT_EQ (calls.fileRequests.size(), 1u);
    const auto& request = calls.fileRequests[0];
    EXPECT_EQ (request.title, c.title);
    EXPECT_EQ (request.filePatterns, c.pattern);
    EXPECT_EQ (request.flags, c.flags);
    EXPECT_FALSE (request.useNativeDialog);
    EXPECT_FALSE (request.treatFilePackagesAsDirectories);
    // Only a program export proposes a file name, built from the label text plus .OTLProgram. The
    // other three kinds start at the folder alone.
    if (! c.isImport && c.isProgram)
        EXPECT_EQ (request.initialFileOrDirectory, documents.getChildFile ("Hall 1.OTLProgram"));
    else
        EXPECT_EQ (request.initialFileOrDirectory, documents) << "no proposed name";
    EXPECT_EQ (editor->lastDirectory, documents.getFullPathName()) << "a cancelled choice keeps the folder";
}

// One case per kind, each with its own title and pattern; the two import cases share one flags
// value and the two export cases another.
INSTANTIATE_TEST_SUITE_P (Kinds, FileChooserTest,
                          ::testing::Values (ChooserCase { true, true, "Import Program File...", "*.OTLProgram", 0x85 },
                                             ChooserCase { false, true, "Export Program File...", "*.OTLProgram", 0x86 },
                                             ChooserCase { true, false, "Import Bank File...", "*.OTLBank", 0x85 },
                                             ChooserCase { false, false, "Export Bank File...", "*.OTLBank", 0x86 }));

TEST_F (ProgramMenuTest, ProposedProgramFileNameLeavesOutWhatFileNamesCannotHold)
{
    // The colon and slash are dropped while the spaces stay, so "Hall: A/B" is proposed as "Hall
    // AB.OTLProgram".
    label().setText ("Hall: A/B", juce::dontSendNotification);
    editor->getFileImportExportProgramOrBank (false, true);
    ASSERT_EQ (calls.fileRequests.size(), 1u);
    EXPECT_EQ (calls.fileRequests[0].initialFileOrDirectory.getFileName(), "Hall AB.OTLProgram");
}

struct ExtensionCase
{
    bool isImport, isProgram;
    const char* chosen;
    const char* returned;
};

class ChooserExtensionTest : public ProgramMenuTest, public ::testing::WithParamInterface<ExtensionCase>
{
};

TEST_P (ChooserExtensionTest, ExtensionIsEnforcedCaseSensitively)
{
    const auto& c = GetParam();
    // The chooser returns c.chosen from the scratch folder, and the method must return c.returned.
    chooseFile (scratch.getChildFile (c.chosen).getFullPathName());
    EXPECT_EQ (editor->getFileImportExportProgramOrBank (c.isImport, c.isProgram),
               scratch.getChildFile (c.returned).getFullPathName());
}

// A missing extension is appended. The check is case sensitive, so "Vocal.otlbank" still gets
// ".OTLBank" added, and a program export named "Lead.OTLBank" gets ".OTLProgram" added.
INSTANTIATE_TEST_SUITE_P (Names, ChooserExtensionTest,
                          ::testing::Values (ExtensionCase { false, false, "Vocal", "Vocal.OTLBank" },
                                             ExtensionCase { false, false, "Vocal.OTLBank", "Vocal.OTLBank" },
                                             ExtensionCase { false, false, "Vocal.otlbank", "Vocal.otlbank.OTLBank" },
                                             ExtensionCase { true, false, "Vocal", "Vocal.OTLBank" },
                                             ExtensionCase { true, true, "Lead", "Lead.OTLProgram" },
                                             ExtensionCase { false, true, "Lead.OTLProgram", "Lead.OTLProgram" },
                                             ExtensionCase { false, true, "Lead.OTLBank", "Lead.OTLBank.OTLProgram" }));

TEST_F (ProgramMenuTest, EveryChooserStartsWhereTheLastConfirmedChoiceWas)
{
    const auto folder = scratch.getChildFile ("Presets");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    chooseFile (folder.getChildFile ("Vocal.OTLBank").getFullPathName());
    editor->getFileImportExportProgramOrBank (false, false);
    // A confirmed choice stores the chosen file's parent folder, with a trailing slash, as
    // lastDirectory.
    EXPECT_EQ (editor->lastDirectory, folder.getFullPathName() + "/");

    chooseFile ({});
    editor->getFileImportExportProgramOrBank (true, true);
    // A cancelled choice keeps the folder from the last confirmed one.
    EXPECT_EQ (editor->lastDirectory, folder.getFullPathName() + "/");

    label().setText ("Lead", juce::dontSendNotification);
    editor->getFileImportExportProgramOrBank (false, true);
    editor->getFileImportExportProgramOrBank (true, false);
    ASSERT_EQ (calls.fileRequests.size(), 4u);
    // Request 1 is the cancelled import; requests 1 to 3 all start in the stored folder. Only the
    // program export proposes a name there, "Lead.OTLProgram", taken from the label.
    EXPECT_EQ (calls.fileRequests[1].initialFileOrDirectory, folder);
    EXPECT_EQ (calls.fileRequests[2].initialFileOrDirectory, folder.getChildFile ("Lead.OTLProgram"));
    EXPECT_EQ (calls.fileRequests[3].initialFileOrDirectory, folder);
}

TEST_F (ProgramMenuTest, FolderNamedLikeTheFileIsKeptWhole)
{
    // The folder's own name holds the file's name: the folder is still the file's parent.
    const auto folder = scratch.getChildFile ("Vocal.OTLBank");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // The chosen file's own name equals its folder's name. lastDirectory must still be the whole
    // folder path, not that path with the file name cut out of it.
    chooseFile (folder.getChildFile ("Vocal.OTLBank").getFullPathName());
    editor->getFileImportExportProgramOrBank (false, false);
    EXPECT_EQ (editor->lastDirectory, folder.getFullPathName() + "/");
}
} // namespace
