// A host that keeps its own windows working during a plug-in's modal loop can
// close the editor while one of the editor's modal calls is open: the program
// list, the slot chooser of WRITE, the program menu and its file chooser.
// What was chosen in it is then dropped and nothing of the deleted editor is
// used (the AddressSanitizer build reports any access to it).

#include "EditorActionsTestSupport.h"
#include "ProgrammerMenu.h"

using namespace editor_actions_test;
using dialog_test::Pointer;

namespace
{
constexpr auto controlClick = static_cast<juce::ModifierKeys::Flags> (juce::ModifierKeys::leftButtonModifier
                                                                       | juce::ModifierKeys::ctrlModifier);

// What the commands behind the four calls could change, in the processor and on disk.
struct ProcessorSnapshot
{
    juce::MemoryBlock bank, editBuffer, clipboard, bankFile;
    bool clipboardValid;
    int program;
    std::array<int, numParams> values;
};

enum class ModalCall
{
    programList,
    slotChooser,
    programMenu,
    fileChooser
};

struct ClosingCase
{
    const char* what;
    ModalCall call;
};

void PrintTo (const ClosingCase& c, std::ostream* os)
{
    *os << c.what;
}

class EditorClosedInModalCallTest : public HostedEditorFixture, public ::testing::WithParamInterface<ClosingCase>
{
protected:
    ProcessorSnapshot snapshot() const
    {
        juce::MemoryBlock file;
        bankFile().loadFileAsData (file);
        return { { processor->programs, sizeof (processor->programs) },
                 { &processor->editBuffer, sizeof (processor->editBuffer) },
                 { &processor->programClipboard, sizeof (processor->programClipboard) },
                 file,
                 processor->clipboardValid,
                 processor->getCurrentProgram(),
                 integerValues (*processor) };
    }

    // Clicks what opens the call; inside it, something is chosen and then the
    // host deletes the editor before the call returns.
    void chooseAndCloseDuring (ModalCall call)
    {
        switch (call)
        {
            case ModalCall::programList:
                calls.answerMenu = [this] (const juce::PopupMenu&, const juce::PopupMenu::Options&)
                {
                    editor.reset();
                    return 6;
                };
                Pointer::click (editor->lblProgramName);
                return;

            case ModalCall::slotChooser:
                calls.answerModalLoop = [this] (juce::Component&)
                {
                    auto& selector = editor->programSelector;
                    selector.getProgramList().setSelectedId (10, juce::dontSendNotification);
                    selector.buttonClicked (&selector.getWriteButton());
                    editor.reset();
                    return 9; // the value WRITE ended the loop with
                };
                Pointer::click (editor->btnWriteProgram, { 30, 10 }, controlClick);
                return;

            case ModalCall::programMenu:
                calls.answerMenu = [this] (const juce::PopupMenu&, const juce::PopupMenu::Options&)
                {
                    editor.reset();
                    return static_cast<int> (CopyToClipboardItem);
                };
                Pointer::click (editor->btnFileMenu);
                return;

            case ModalCall::fileChooser:
            {
                const auto file = scratch.getChildFile ("Imported.OTLProgram");
                const auto record = recordWith ("From File", distinctValues (7));
                ASSERT_TRUE (writeBytes (file, &record, sizeof (record)));
                calls.answerMenu = [] (const juce::PopupMenu&, const juce::PopupMenu::Options&)
                {
                    return static_cast<int> (ImportProgramItem);
                };
                calls.answerFile = [this, file] (const ModalCalls::FileRequest&)
                {
                    editor.reset();
                    return file.getFullPathName();
                };
                Pointer::click (editor->btnFileMenu);
                return;
            }
        }
    }
};

TEST_P (EditorClosedInModalCallTest, TheChoiceIsDroppedAndTheDeletedEditorLeftAlone)
{
    const auto before = snapshot();

    chooseAndCloseDuring (GetParam().call);
    ASSERT_EQ (editor, nullptr) << "the modal call was not reached";
    messageloop::pump (50);

    const auto after = snapshot();
    EXPECT_EQ (after.bank, before.bank);
    EXPECT_EQ (after.bankFile, before.bankFile);
    EXPECT_EQ (after.editBuffer, before.editBuffer);
    EXPECT_EQ (after.clipboard, before.clipboard);
    EXPECT_EQ (after.clipboardValid, before.clipboardValid);
    EXPECT_EQ (after.program, before.program);
    EXPECT_EQ (after.values, before.values);
}

INSTANTIATE_TEST_SUITE_P (Calls, EditorClosedInModalCallTest,
                          ::testing::Values (ClosingCase { "ProgramList", ModalCall::programList },
                                             ClosingCase { "SlotChooser", ModalCall::slotChooser },
                                             ClosingCase { "ProgramMenu", ModalCall::programMenu },
                                             ClosingCase { "FileChooser", ModalCall::fileChooser }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.what); });
} // namespace
