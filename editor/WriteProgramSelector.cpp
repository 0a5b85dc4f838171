/*
 * Builds the bank-slot chooser: a title, a slot list and CANCEL and WRITE buttons at fixed
 * positions on a 600 x 200 panel. ChooseSlot fills the list, fades the panel in and blocks in its
 * modal loop. buttonClicked stores the choice in result, fades and hides the panel and ends that
 * loop. ChooseSlot then returns result.
 */
#include "WriteProgramSelector.h"

#include "DialogStyle.h"
#include "ModalCalls.h"

WriteProgramSelector::WriteProgramSelector()
{
    lblTitle = std::make_unique<juce::Label> ("lblTitle", juce::translate ("CHOOSE PROGRAM LOCATION"));
    lblTitle->setFont (juce::Font (26.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    lblTitle->setJustificationType (juce::Justification::centredLeft);
    lblTitle->setEditable (false, false, false);
    lblTitle->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    lblTitle->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*lblTitle);
    lblTitle->setBounds (24, 24, 552, 56);

    cmbProgram = std::make_unique<juce::ComboBox> ("cmbProgram");
    cmbProgram->setEditableText (false);
    addAndMakeVisible (*cmbProgram);
    cmbProgram->setBounds (24, 100, 552, 32);

    btnCancel = std::make_unique<juce::TextButton> ("Cancel");
    btnCancel->setButtonText (juce::translate ("CANCEL"));
    dialogstyle::styleButton (*btnCancel);
    btnCancel->addListener (this);
    addAndMakeVisible (*btnCancel);
    btnCancel->setBounds (128, 150, 150, 40);

    btnWrite = std::make_unique<juce::TextButton> ("WRITE");
    btnWrite->setButtonText ("WRITE");
    dialogstyle::styleButton (*btnWrite);
    btnWrite->addListener (this);
    addAndMakeVisible (*btnWrite);
    btnWrite->setBounds (320, 150, 150, 40);

    setSize (600, 200);
}

WriteProgramSelector::~WriteProgramSelector()
{
    lblTitle.reset();
    cmbProgram.reset();
    btnCancel.reset();
    btnWrite.reset();
}

void WriteProgramSelector::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xF0101010));
    toFront (true);
}

int WriteProgramSelector::ChooseSlot (const juce::StringArray& slotNames, int currentSlot)
{
    cmbProgram->clear (juce::dontSendNotification);
    // A combo box leaves out items without text: an unnamed slot is listed
    // as a blank so that it can still be chosen.
    for (int k = 0; k < slotNames.size(); ++k)
        cmbProgram->addItem (slotNames[k].isEmpty() ? juce::String (" ") : slotNames[k], k + 1);
    // Slot k is item id k + 1 because combo box ids start at 1.
    cmbProgram->setSelectedId (currentSlot + 1, juce::dontSendNotification);

    // Reset first so that a loop ended without either button returns -1.
    result = -1;
    animator.fadeIn (this, dialogstyle::fadeMilliseconds);
    // The SafePointer becomes null if this chooser is deleted during the loop, so result is never
    // read from a freed object.
    const SafePointer<WriteProgramSelector> alive (this);
    ModalCalls::current().runModalLoop (*this);

    // The host may close the editor, and with it this chooser, during the loop.
    return alive != nullptr ? result : -1;
}

void WriteProgramSelector::buttonClicked (juce::Button* button)
{
    if (button == btnCancel.get())
        result = -1;
    else if (button == btnWrite.get())
        result = cmbProgram->getSelectedId() - 1;
    else
        return;

    animator.fadeOut (this, dialogstyle::fadeMilliseconds);
    setVisible (false);
    // Ends the modal loop in ChooseSlot, which then returns result.
    exitModalState (result);
}
