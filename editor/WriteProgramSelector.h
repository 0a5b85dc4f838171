#pragma once
// The bank-slot chooser of the WRITE button: a 600 x 200 panel with a list
// of the 128 slots, CANCEL and WRITE. ChooseSlot fades it in, runs its modal
// loop and returns the slot chosen, or -1.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class WriteProgramSelector : public juce::Component, public juce::Button::Listener
{
public:
    WriteProgramSelector();
    ~WriteProgramSelector() override;

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    // Lists slotNames (slot k as item id k + 1) with currentSlot selected,
    // fades the panel in over 150 ms and waits in its modal loop (through
    // ModalCalls) until CANCEL or WRITE. Returns the chosen slot, -1 when
    // cancelled or when the chooser was deleted during its loop.
    int ChooseSlot (const juce::StringArray& slotNames, int currentSlot);

    juce::ComboBox& getProgramList() noexcept { return *cmbProgram; }
    juce::Button& getCancelButton() noexcept { return *btnCancel; }
    juce::Button& getWriteButton() noexcept { return *btnWrite; }

private:
    std::unique_ptr<juce::Label> lblTitle;
    std::unique_ptr<juce::ComboBox> cmbProgram;
    std::unique_ptr<juce::TextButton> btnCancel;
    std::unique_ptr<juce::TextButton> btnWrite;
    juce::ComponentAnimator animator;
    int result = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WriteProgramSelector)
};
