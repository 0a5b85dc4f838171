// The editor's program controls, program menu, file chooser, settings panel
// and update notice.

#include "PluginEditor.h"

void OstrilonAudioProcessorEditor::mouseDown (const juce::MouseEvent&)
{
}

void OstrilonAudioProcessorEditor::UpdateProgramLabel (juce::String name)
{
    // The program and its name are read together, so the label never keeps
    // the name of a program that has already been replaced.
    int program = 0;
    {
        const juce::ScopedLock lock (audioProcessor.programLock);
        program = audioProcessor.currentProgram.load();
        if (name.isEmpty())
            name = OstrilonAudioProcessor::readProgramName (audioProcessor.editBuffer.name);
    }
    lblProgramName.setText (name, juce::dontSendNotification);
    lastShownProgram = program;
}

void OstrilonAudioProcessorEditor::ShiftProgram (int)
{
}

void OstrilonAudioProcessorEditor::WriteProgram (int)
{
}

void OstrilonAudioProcessorEditor::OpenProgrammerMenu()
{
}

juce::String OstrilonAudioProcessorEditor::getFileImportExportProgramOrBank (bool, bool)
{
    return {};
}

void OstrilonAudioProcessorEditor::ShowSettingsWindow()
{
}

void OstrilonAudioProcessorEditor::ShowUpdateInfo()
{
}
