// The editor's program controls (program list, renaming, stepping, storing
// with the slot chooser), the program menu with its file chooser, the
// settings panel and the update notice.
//
// Everything here runs on the message thread, and what the user does here
// tells the host at once (ScopedEditorChange). The bank, the edit buffer and
// the selection are shared with the audio thread (a MIDI program change):
// they are read under the processor's programLock, which the audio thread
// only ever tries, and written under its ScopedProgramWrite. Menus, choosers
// and the slot chooser are synchronous and go through ModalCalls; the
// overlay's questions answer later through a callback.

#include "PluginEditor.h"

#include "ModalCalls.h"
#include "ProgrammerMenu.h"
#include "ProgramRecord.h"
#include "UpdateCheck.h"

#include <cstring>

namespace
{
using Processor = OstrilonAudioProcessor;

// The number of program slots; the program list, the slot checks and the bank reset all count to
// it.
constexpr int numPrograms = Processor::numPrograms;

// Right button or Control held at this moment (not as the event recorded it).
bool isPopupMenuClick()
{
    constexpr int popupMenuFlags = juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier; // 0x22
    // The modifiers are read as they are now rather than from the event, so Control held with a
    // left press also counts as a popup click.
    return (juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags() & popupMenuFlags) != 0;
}

// Hidden spots on the background that open the about screen.
bool isAboutHotSpot (int x, int y)
{
    // Both spots share the band from y 5 to 44 inclusive.
    const bool inTopBand = y >= 5 && y <= 44;
    // For example, (10, 20) hits the left spot and (700, 20) the right one, while (300, 20) misses
    // and (700, 50) lies below the band.
    return inTopBand && ((x >= 5 && x <= 244) || (x >= 685 && x <= 799));
}

juce::String editBufferName (Processor& processor)
{
    // The name is copied under programLock, so it is never read while a write replaces the edit
    // buffer.
    const juce::ScopedLock lock (processor.programLock);
    return Processor::readProgramName (processor.editBuffer.name);
}

juce::StringArray storedNames (Processor& processor)
{
    juce::StringArray names;
    const juce::ScopedLock lock (processor.programLock);
    // One name per record in slot order, so names[i] is slot i.
    for (const auto& record : processor.programs)
        names.add (Processor::readProgramName (record.name));
    return names;
}

// Selects program 0 of a bank that has just been replaced. When program 0
// was already current the selection recalls nothing, so the new program 0
// is recalled here: the window never shows a program the bank no longer holds.
void selectFirstProgramOfNewBank (Processor& processor, bool firstWasCurrent)
{
    // Selecting program 0 recalls it only when the selection actually changes.
    processor.setCurrentProgram (0);
    if (firstWasCurrent)
    {
        // The current program is checked again under the write lock, since a MIDI program change
        // may have moved it after setCurrentProgram.
        const Processor::ScopedProgramWrite write (processor);
        if (processor.getCurrentProgram() == 0)
            processor.RecallProgram (processor.programs[0]);
    }
}

void showNotice (InnerDialog& dialog, const juce::String& title, const juce::String& message)
{
    // With no callback the answer is dropped; either button just closes the notice.
    dialog.Show (title, message, "OK", "CANCEL", nullptr);
}

// A YES/NO question; onYes runs after a YES, and only while the editor lives.
void askThen (OstrilonAudioProcessorEditor& editor, const juce::String& title, const juce::String& message,
              std::function<void (OstrilonAudioProcessorEditor&)> onYes)
{
    // The SafePointer turns null if the editor is deleted before the question is answered.
    juce::Component::SafePointer<OstrilonAudioProcessorEditor> safeEditor (&editor);
    editor.innerDialog.Show (title, message, "YES", "NO",
                             juce::ModalCallbackFunction::create ([safeEditor, onYes] (int answer)
                                                                  {
                                                                      // An answer of 0 does nothing, and neither does any
                                                                      // answer once the editor is gone.
                                                                      if (answer == 0 || safeEditor == nullptr)
                                                                          return;
                                                                      // The answer arrives after the command's own
                                                                      // ScopedEditorChange has ended, so the action opens
                                                                      // its own.
                                                                      const Processor::ScopedEditorChange change (safeEditor->audioProcessor);
                                                                      onYes (*safeEditor);
                                                                  }));
}
} // namespace

//==============================================================================
// Program name, list, stepping and storing

void OstrilonAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // The host may close the editor during the list's or the slot chooser's modal loop.
    const SafePointer<OstrilonAudioProcessorEditor> alive (this);

    // One change spans the whole press, including a program chosen or stored from the modal menus
    // below.
    const Processor::ScopedEditorChange change (audioProcessor);

    if (e.eventComponent == &lblProgramName)
    {
        if (isPopupMenuClick())
        {
            // The label's text editor opens; the constructor's onTextChange stores the result into
            // the edit buffer's name.
            lblProgramName.showEditor();
            return;
        }

        juce::PopupMenu list;
        {
            const juce::ScopedLock lock (audioProcessor.programLock); // names and tick of one moment
            // storedNames takes programLock again; juce::CriticalSection is re-entrant, so the
            // nested lock on this thread does not block.
            const auto names = storedNames (audioProcessor);
            const int current = audioProcessor.getCurrentProgram();
            // Ids are slot + 1 because showMenu answers 0 for a dismissed menu; the current slot
            // is ticked.
            for (int i = 0; i < numPrograms; ++i)
                list.addItem (i + 1, names[i], true, i == current);
        }

        const int chosen = ModalCalls::current().showMenu (list, juce::PopupMenu::Options().withTargetComponent (&lblProgramName));
        // Anything outside 1..numPrograms, or a deleted editor, ends here. Choosing id 3 selects
        // slot 2.
        if (alive == nullptr || chosen < 1 || chosen > numPrograms)
            return;

        audioProcessor.setCurrentProgram (chosen - 1);
        lblProgramName.setText (audioProcessor.getProgramName (chosen - 1), juce::dontSendNotification);
        return;
    }

    if (e.eventComponent == &btnWriteProgram)
    {
        if (! isPopupMenuClick())
        {
            // A plain click stores into the current slot.
            WriteProgram (audioProcessor.getCurrentProgram());
            return;
        }

        // ChooseSlot runs its own modal loop and answers a slot index, or a negative value when
        // nothing was chosen.
        const int slot = programSelector.ChooseSlot (storedNames (audioProcessor), audioProcessor.getCurrentProgram());
        if (alive != nullptr && slot >= 0)
            WriteProgram (slot);
        return;
    }

    // Any other press is the editor's background; its position is taken relative to the editor to
    // test the hot spots.
    const auto position = e.getEventRelativeTo (this).position;
    if (isAboutHotSpot (static_cast<int> (position.x), static_cast<int> (position.y)))
        aboutScreen.Show();
}

void OstrilonAudioProcessorEditor::UpdateProgramLabel (juce::String name)
{
    // The program and its name are read together, so the label never keeps
    // the name of a program that has already been replaced.
    int program = 0;
    {
        const juce::ScopedLock lock (audioProcessor.programLock);
        program = audioProcessor.currentProgram.load();
        // Empty text asks for the edit buffer's name, read under the same lock as the program
        // number.
        if (name.isEmpty())
            name = Processor::readProgramName (audioProcessor.editBuffer.name);
    }
    lblProgramName.setText (name, juce::dontSendNotification);
    // Set from the number read under the lock, so the timer compares against the program this
    // label really shows.
    lastShownProgram = program;
}

void OstrilonAudioProcessorEditor::ShiftProgram (int direction)
{
    const Processor::ScopedEditorChange change (audioProcessor);
    const int current = audioProcessor.getCurrentProgram();
    // There is no wrap-around: next stops at the last slot and previous at slot 0.
    if (direction != 0 && current < numPrograms - 1)
        audioProcessor.setCurrentProgram (audioProcessor.getCurrentProgram() + 1);
    else if (direction == 0 && current > 0)
        audioProcessor.setCurrentProgram (audioProcessor.getCurrentProgram() - 1);

    // The label is refreshed even when the program did not move, for example after pressing
    // previous on slot 0.
    lblProgramName.setText (audioProcessor.getProgramName (audioProcessor.getCurrentProgram()), juce::dontSendNotification);
}

void OstrilonAudioProcessorEditor::WriteProgram (int slot)
{
    // Slots outside 0..numPrograms-1 store nothing.
    if (slot < 0 || slot >= numPrograms)
        return;

    // The stored name is the label's text, so a name typed into the label goes into the record.
    const auto text = lblProgramName.getText();
    {
        const Processor::ScopedProgramWrite write (audioProcessor);
        // The written slot becomes the current program.
        audioProcessor.currentProgram.store (slot);

        auto& record = audioProcessor.programs[slot];
        std::memcpy (record.magic, ProgramRecord::magic, sizeof (record.magic));
        record.version = ProgramRecord::currentVersion;
        // Both name fields of the record receive the same text.
        Processor::writeProgramName (record.name, text);
        Processor::writeProgramName (record.nameCopy, text);
        std::memcpy (record.category, ProgramRecord::category, sizeof (ProgramRecord::category));

        for (int i = 0; i < Ostrilonparam::NumParams; ++i)
        {
            const float value = audioProcessor.params[(size_t) i]->getValue();
            int integerValue = 0;
            // A value toInteger cannot turn into a step is stored as step 0, next to its
            // normalised value.
            if (! Ostrilonparam::toInteger (value, Ostrilonparam::FxParams[i].maxValue, integerValue))
                integerValue = 0;
            // setEntry keeps both the integer step and the normalised value for parameter i.
            ProgramRecord::setEntry (record.params[i], i, integerValue, value);
        }
    }

    // The slot keeps the new record either way; a failed save is said so.
    if (audioProcessor.SaveProgramBankToFile (audioProcessor.bankFilePath))
        innerDialog.Show ("Program stored.",
                          "Program <<" + text + ">> Stored to location n. " + juce::String (slot),
                          "Cool.", "CANCEL", nullptr);
    else
        showNotice (innerDialog, "Program not stored.", "There was an error trying to write the requested file.");
}

//==============================================================================
// Program menu

juce::PopupMenu OstrilonAudioProcessorEditor::BuildProgrammerMenu() const
{
    // Item ids come from ProgrammerMenu.h and must match the cases in PerformProgrammerCommand.
    const juce::Colour text (MenuTextColour), undo (MenuUndoColour), danger (MenuDangerColour);

    juce::PopupMenu menu;
    menu.addSectionHeader ("PROGRAM FILES");
    menu.addColouredItem (ImportProgramItem, "Import Program", text);
    menu.addColouredItem (ExportProgramItem, "Export Program", text);
    menu.addSeparator();
    menu.addSectionHeader ("BANK FILES");
    menu.addColouredItem (ImportBankItem, "Import Bank", text);
    menu.addColouredItem (ExportBankItem, "Export Bank", text);
    menu.addSeparator();
    menu.addSectionHeader ("PROGRAM FUNCTIONS");
    menu.addColouredItem (UndoEditingItem, "UNDO Editing", undo);
    menu.addColouredItem (ResetProgramItem, "Reset Program", danger);
    menu.addColouredItem (CopyToClipboardItem, "Copy to clipboard", text);
    menu.addColouredItem (PasteFromClipboardItem, "Paste from clipboard", text);
    menu.addSeparator();
    menu.addSectionHeader ("BANK FUNCTIONS");
    menu.addColouredItem (ResetWholeBankItem, "Reset Whole Bank", danger);
    menu.addColouredItem (ReloadFactoryBankItem, "Reload Factory Bank", text);
    menu.addSeparator();
    menu.addSectionHeader ("OTHER");
    menu.addColouredItem (GlobalSettingsItem, "Global Settings", text);
    menu.addColouredItem (UsersManualItem, "User's Manual", text);
    menu.addColouredItem (SupportItem, "Support & F.A.Q.", text);
    menu.addColouredItem (CheckForUpdatesItem, "Check for updates", text);
    menu.addColouredItem (AboutItem, "About", text);
    return menu;
}

void OstrilonAudioProcessorEditor::OpenProgrammerMenu()
{
    const SafePointer<OstrilonAudioProcessorEditor> alive (this);
    // Default options open the menu at the mouse position.
    const int chosen = ModalCalls::current().showMenu (BuildProgrammerMenu(), juce::PopupMenu::Options());

    // The host may close the editor during the menu's modal loop.
    if (alive != nullptr)
        PerformProgrammerCommand (chosen);
}

void OstrilonAudioProcessorEditor::PerformProgrammerCommand (int itemId)
{
    auto& plugin = audioProcessor;
    // Every command, including those that only ask a question, runs inside one editor change.
    const Processor::ScopedEditorChange change (plugin);

    switch (itemId)
    {
        case ImportProgramItem:
        {
            // An empty path means the chooser was cancelled or the editor is gone, so nothing here
            // may run.
            const auto path = getFileImportExportProgramOrBank (true, true);
            if (path.isEmpty())
                return;
            // A successful load leaves the program in the edit buffer, so the label shows the edit
            // buffer's name.
            if (plugin.LoadProgramFromFile (path))
                lblProgramName.setText (editBufferName (plugin), juce::dontSendNotification);
            else
                showNotice (innerDialog, "Import Program", "This was not a valid Program file.");
            return;
        }

        case ExportProgramItem:
        {
            const auto path = getFileImportExportProgramOrBank (false, true);
            if (path.isEmpty())
                return;
            if (plugin.SaveProgramToFile (path))
                showNotice (innerDialog, "Export Program", "Program exported successfully.");
            else
                showNotice (innerDialog, "Export Program", "There was an error trying to write the requested file.");
            return;
        }

        case ImportBankItem:
        {
            const auto path = getFileImportExportProgramOrBank (true, false);
            if (path.isEmpty())
                return;
            // Captured before the load, because the load itself selects program 0.
            const bool firstWasCurrent = plugin.getCurrentProgram() == 0;
            if (plugin.LoadProgramBankFromFile (path))
            {
                // The load has selected program 0.
                selectFirstProgramOfNewBank (plugin, firstWasCurrent);
                // Empty text makes the label show the edit buffer's name.
                UpdateProgramLabel ({});
            }
            else
            {
                showNotice (innerDialog, "Import Bank", "This was not a valid Program Bank file.");
            }
            return;
        }

        case ExportBankItem:
        {
            const auto path = getFileImportExportProgramOrBank (false, false);
            if (path.isEmpty())
                return;
            if (plugin.SaveProgramBankToFile (path))
                showNotice (innerDialog, "Export Bank", "Program Bank exported successfully.");
            else
                showNotice (innerDialog, "Export Bank", "There was an error trying to write the requested file.");
            return;
        }

        case UndoEditingItem:
            // The edit buffer's record is recalled again, and its values replace the current
            // parameter values.
            plugin.RecallProgram (plugin.editBuffer);
            return;

        case ResetProgramItem:
            askThen (*this, "Reset Program?", "Are you sure you want to reset this Program to its default value?",
                     [] (OstrilonAudioProcessorEditor& editor)
                     {
                         auto& p = editor.audioProcessor;
                         // A default record is generated for the current slot number and recalled.
                         auto record = Processor::GenerateInitProgram (p.getCurrentProgram());
                         p.RecallProgram (record);
                         editor.lblProgramName.setText (editBufferName (p), juce::dontSendNotification);
                     });
            return;

        case CopyToClipboardItem:
        {
            const Processor::ScopedProgramWrite write (plugin);
            // The current slot's stored record is copied, not the edit buffer, under the write
            // lock.
            plugin.programClipboard = plugin.programs[plugin.getCurrentProgram()];
            plugin.clipboardValid = true;
            return;
        }

        case PasteFromClipboardItem:
        {
            // Paste does nothing until something has been copied.
            if (! plugin.clipboardValid)
                return;
            juce::String name;
            {
                const Processor::ScopedProgramWrite write (plugin);
                // The edit buffer is replaced and recalled under one write lock, and its name is
                // read inside so the label matches what was recalled.
                plugin.editBuffer = plugin.programClipboard;
                plugin.RecallProgram (plugin.editBuffer);
                name = Processor::readProgramName (plugin.editBuffer.name);
            }
            UpdateProgramLabel (name);
            return;
        }

        case ResetWholeBankItem:
            askThen (*this, "Reset Bank?", "Are you sure you want to reset the whole Bank?",
                     [] (OstrilonAudioProcessorEditor& editor)
                     {
                         auto& p = editor.audioProcessor;
                         {
                             const Processor::ScopedProgramWrite write (p);
                             // Every slot is regenerated with its own default record.
                             for (int i = 0; i < numPrograms; ++i)
                                 p.programs[i] = Processor::GenerateInitProgram (i);
                         }
                         // The save result is not checked here.
                         p.SaveProgramBankToFile (p.bankFilePath);
                         selectFirstProgramOfNewBank (p, p.getCurrentProgram() == 0);
                         editor.UpdateProgramLabel ({});
                     });
            return;

        case ReloadFactoryBankItem:
            askThen (*this, "Reload Factory Bank?", "Are you sure you want to reload the Factory Bank?",
                     [] (OstrilonAudioProcessorEditor& editor)
                     {
                         auto& p = editor.audioProcessor;
                         const bool firstWasCurrent = p.getCurrentProgram() == 0;
                         // The factory bank replaces the bank, and program 0 is then selected as
                         // after an import.
                         p.GetFactoryBank (true);
                         selectFirstProgramOfNewBank (p, firstWasCurrent);
                         editor.UpdateProgramLabel ({});
                     });
            return;

        case GlobalSettingsItem:
            ShowSettingsWindow();
            return;

        case UsersManualItem:
            ModalCalls::current().launchInBrowser (MakerSite::manualPage());
            return;

        case SupportItem:
            ModalCalls::current().launchInBrowser (MakerSite::supportPage());
            return;

        case CheckForUpdatesItem:
            plugin.CheckUpdate();
            ShowUpdateInfo();
            return;

        case AboutItem:
            aboutScreen.Show();
            return;

        // Item 0 (menu dismissed) and unknown ids do nothing.
        default:
            return;
    }
}

//==============================================================================
// Program and bank file chooser

juce::String OstrilonAudioProcessorEditor::getFileImportExportProgramOrBank (bool isImport, bool isProgram)
{
    const juce::String kind = isProgram ? "Program" : "Bank";
    const juce::String extension = isProgram ? ".OTLProgram" : ".OTLBank";

    ModalCalls::FileRequest request;
    request.title = (isImport ? "Import " : "Export ") + kind + " File...";
    request.initialFileOrDirectory = juce::File (lastDirectory);
    // Exporting a program proposes a file named after the label: a label of "Big Hall" gives
    // lastDirectory + "/Big Hall.OTLProgram", with characters illegal in file names removed.
    if (! isImport && isProgram)
        request.initialFileOrDirectory =
            juce::File (lastDirectory + "/" + juce::File::createLegalFileName (lblProgramName.getText() + extension));
    request.filePatterns = "*" + extension;
    request.useNativeDialog = false;
    request.treatFilePackagesAsDirectories = false;
    // An import opens in open mode and an export in save mode, which warns before overwriting.
    request.flags = (isImport ? juce::FileBrowserComponent::openMode : juce::FileBrowserComponent::saveMode)
                    | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting;

    // The chooser's modal loop can outlive the editor, so its life is checked afterwards.
    const SafePointer<OstrilonAudioProcessorEditor> alive (this);
    auto path = ModalCalls::current().chooseFile (request);

    // An editor closed by the host while the chooser was open ends the
    // command as a cancel would: nothing of it may be used any more.
    if (alive == nullptr || path.isEmpty())
        return {};

    // The test is case-sensitive: "mybank" becomes "mybank.OTLBank", and so does "mybank.otlbank"
    // plus the extension.
    if (! path.endsWith (extension))
        path += extension;

    // The folder of the chosen file, ending with a separator.
    if (juce::File::isAbsolutePath (path))
        lastDirectory = juce::File (path).getParentDirectory().getFullPathName().trimCharactersAtEnd ("/") + "/";

    // After an absolute path, lastDirectory becomes its folder with exactly one trailing "/", for
    // example "/Users/a/Presets/" for "/Users/a/Presets/x.OTLBank"; an address text leaves
    // lastDirectory unchanged.
    return path;
}

//==============================================================================
// Settings panel

void OstrilonAudioProcessorEditor::ShowSettingsWindow()
{
    // The link hands the panel the editor, the slot that owns the panel, the processor, a setter
    // for the tooltip switch and the three meters.
    PnxSettingsPanel::EditorLink link { *this, settingsPanel, audioProcessor,
                                        [this] (bool showTips) { tooltipWindow.showTips = showTips; },
                                        { &vuSpring, &vuDigital, &vuDry } };
    PnxSettingsPanel::ShowSettingsWindow (link);
}

//==============================================================================
// Update notice

void OstrilonAudioProcessorEditor::ShowUpdateInfo()
{
    // With no update state there is nothing to report.
    if (audioProcessor.updateState == nullptr)
        return;

    // Taken once: the status is back to None whatever it held.
    const auto result = audioProcessor.updateState->take();

    switch (result.status)
    {
        case UpdateStatus::NetworkError:
            showNotice (innerDialog, "Network Error.",
                        "Unable to establish a connection to the server.\nPlease check your Internet connection and retry later.");
            return;

        // The answer callback captures nothing of the editor, so it runs the same after the editor
        // is gone.
        case UpdateStatus::Available:
            innerDialog.Show ("Version Information.", result.message + "\nDo you wish to download the update?", "Yes", "No",
                              juce::ModalCallbackFunction::create ([] (int answer)
                                                                   {
                                                                       // Any answer other than 0 opens the download page.
                                                                       if (answer != 0)
                                                                           ModalCalls::current().launchInBrowser (MakerSite::downloadPage());
                                                                   }));
            return;

        case UpdateStatus::UpToDate:
            showNotice (innerDialog, "Version Information.", result.message);
            return;

        // None, and any other status, shows nothing; the status has already been taken either way.
        case UpdateStatus::None:
        default:
            return;
    }
}
