#pragma once
// Helpers for the tests of the editor's program controls, program menu and
// update notice: a processor on a fresh data folder with its editor (modal
// calls answered by the test), a scratch folder for program and bank files,
// record and file builders, and the overlay dialog as the user sees it.

#include "../plugin/ProgramTestSupport.h"
#include "DialogTestSupport.h"
#include "PluginEditor.h"
#include "ProgramRecord.h"
#include "UpdateCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace editor_actions_test
{
using Record = OstrilonAudioProcessor::PnxProgramStruct;
constexpr int numParams = Ostrilonparam::NumParams;

using programtest::integerValues;
using programtest::tableDefaults;

// Values that differ from the defaults in every parameter.
inline std::array<int, numParams> distinctValues (int seed)
{
    std::array<int, numParams> values {};
    for (int i = 0; i < numParams; ++i)
    {
        const int maxValue = Ostrilonparam::FxParams[i].maxValue;
        int v = (i * 11 + 5 + seed) % (maxValue + 1);
        if (v == Ostrilonparam::FxParams[i].defaultValue)
            v = (v + 1) % (maxValue + 1);
        values[(size_t) i] = v;
    }
    return values;
}

// The values a record recalls to, entry i being parameter i.
inline std::array<int, numParams> valuesOf (const Record& record)
{
    std::array<int, numParams> values {};
    for (int i = 0; i < numParams; ++i)
        values[(size_t) i] = record.params[i].valueMidi;
    return values;
}

inline Record recordWith (const char* name, const std::array<int, numParams>& values)
{
    auto record = OstrilonAudioProcessor::GenerateInitProgram (0);
    OstrilonAudioProcessor::writeProgramName (record.name, name);
    OstrilonAudioProcessor::writeProgramName (record.nameCopy, name);
    for (int i = 0; i < numParams; ++i)
        record.params[i].valueMidi = values[(size_t) i];
    return record;
}

inline juce::String nameOf (const char (&field)[128])
{
    return OstrilonAudioProcessor::readProgramName (field);
}

inline void setIntegerValue (OstrilonAudioProcessor& processor, int index, int value)
{
    processor.params[(size_t) index]->setValueNotifyingHost (
        Ostrilonparam::toNormalised (value, Ostrilonparam::FxParams[index].maxValue));
}

// One audio block on a thread of its own, as processBlock runs it; job runs
// inside the block.
inline void runAudioBlock (OstrilonAudioProcessor& processor, const std::function<void()>& job = {})
{
    std::thread audio ([&] {
        const OstrilonAudioProcessor::AudioThreadScope scope { processor };
        if (job)
            job();
    });
    audio.join();
}

// A MIDI program change that the audio thread has to leave waiting, because
// this thread holds the bank.
inline void leaveProgramChangeWaiting (OstrilonAudioProcessor& processor, int program)
{
    const juce::ScopedLock busy (processor.programLock);
    runAudioBlock (processor, [&] { processor.setCurrentProgram (program); });
}

inline bool writeBytes (const juce::File& file, const void* data, size_t size)
{
    return file.replaceWithData (data, size);
}

//==============================================================================
// The processor and its editor. Modal calls go to `calls`; the background
// update check that every fresh data folder starts has ended before the
// editor opens, so the update status is the test's own.
class EditorFixture : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        ASSERT_TRUE (updatecheck::testseams::waitForBackgroundChecks (20000));
        processor->updateState->take();
        editor = std::make_unique<OstrilonAudioProcessorEditor> (*processor);
        // In this test process's own HOME: test processes running side by
        // side never pick the same folder.
        scratch = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                      .getNonexistentChildFile ("ostrilon-editor-actions", "", false);
        ASSERT_TRUE (scratch.createDirectory().wasOk());
    }

    void TearDown() override
    {
        editor.reset();
        ProcessorTest::TearDown();
        scratch.setReadOnly (false, true);
        scratch.deleteRecursively();
    }

    juce::File bankFile() const { return juce::File (processor->bankFilePath); }

    // A folder in which no file can be created: a plain file stands where
    // the folder should be (permissions alone do not stop root).
    juce::File unwritableFolder() const
    {
        const auto blocker = scratch.getChildFile ("not-a-folder");
        blocker.replaceWithText ("x");
        return blocker;
    }

    // The overlay dialog as shown: title, message, OK text, Cancel shown.
    struct DialogView
    {
        bool visible = false;
        juce::String title, message, okText;
        bool cancelVisible = false;
    };

    DialogView dialog() const
    {
        auto& d = editor->innerDialog;
        return { d.isVisible(), d.lblTitle->getText(), d.lblMessage->getText(), d.btnOk->getButtonText(),
                 d.btnCancel->isVisible() };
    }

    juce::Label& label() { return editor->lblProgramName; }

    // The dialog shows a notice: title, message and one button, okText.
    void expectNotice (const juce::String& title, const juce::String& message, const juce::String& okText = "OK")
    {
        const auto shown = dialog();
        EXPECT_TRUE (shown.visible);
        EXPECT_EQ (shown.title, title);
        EXPECT_EQ (shown.message, message);
        EXPECT_EQ (shown.okText, okText);
        EXPECT_FALSE (shown.cancelVisible);
        EXPECT_FALSE (editor->innerDialog.isQuestionPending());
    }

    // The dialog asks a question: title, message, and the yesText and noText buttons.
    void expectQuestion (const juce::String& title, const juce::String& message, const juce::String& yesText = "YES",
                         const juce::String& noText = "NO")
    {
        const auto shown = dialog();
        EXPECT_TRUE (shown.visible);
        EXPECT_EQ (shown.title, title);
        EXPECT_EQ (shown.message, message);
        EXPECT_EQ (shown.okText, yesText);
        EXPECT_EQ (editor->innerDialog.btnCancel->getButtonText(), noText);
        EXPECT_TRUE (shown.cancelVisible);
        EXPECT_TRUE (editor->innerDialog.isQuestionPending());
    }

    // Answers the question on screen (YES / OK when yes) and waits until its
    // callback has run.
    void answerQuestion (bool yes)
    {
        auto& d = editor->innerDialog;
        ASSERT_TRUE (d.isQuestionPending());
        d.buttonClicked (yes ? d.btnOk.get() : d.btnCancel.get());
        ASSERT_TRUE (messageloop::pumpUntil ([&d] { return ! d.isQuestionPending(); }, 3000));
    }

    // The next chooser returns path (empty: cancelled).
    void chooseFile (const juce::String& path)
    {
        calls.answerFile = [path] (const ModalCalls::FileRequest&) { return path; };
    }

    void runMenuCommand (int itemId)
    {
        calls.answerMenu = [itemId] (const juce::PopupMenu&, const juce::PopupMenu::Options&) { return itemId; };
        editor->OpenProgrammerMenu();
    }

    dialog_test::FakeModalCalls calls;
    std::unique_ptr<OstrilonAudioProcessorEditor> editor;
    juce::File scratch;
};

//==============================================================================
// The editor as a host shows it: a child of the host's window on the screen.
// Clicks reach it through the window's peer, the settings panel has a parent
// to lie on, and the window stays when the editor is deleted.
class HostedEditorFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (HasFatalFailure())
            return;
        host.setSize (editor->getWidth(), editor->getHeight());
        host.addAndMakeVisible (*editor);
        window = std::make_unique<dialog_test::ScreenWindow> (host);
    }

    void TearDown() override
    {
        editor.reset();
        window.reset();
        EditorFixture::TearDown();
    }

    juce::Component host;
    std::unique_ptr<dialog_test::ScreenWindow> window;
};
} // namespace editor_actions_test
