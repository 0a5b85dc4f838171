#include "WriteProgramSelector.h"

WriteProgramSelector::WriteProgramSelector()
{
    lblTitle = std::make_unique<juce::Label> ("lblTitle");
    cmbProgram = std::make_unique<juce::ComboBox> ("cmbProgram");
    btnCancel = std::make_unique<juce::TextButton> ("Cancel");
    btnWrite = std::make_unique<juce::TextButton> ("WRITE");
    setSize (600, 200);
}

WriteProgramSelector::~WriteProgramSelector() = default;

void WriteProgramSelector::paint (juce::Graphics&) {}

void WriteProgramSelector::buttonClicked (juce::Button*) {}

int WriteProgramSelector::ChooseSlot (const juce::StringArray&, int)
{
    return -1;
}
