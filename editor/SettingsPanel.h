#pragma once
// The settings panel: one checkbox per global setting, laid over the editor
// as a child of the editor's parent component. A checkbox writes its setting
// into the processor at once; the tooltips and the meters follow when the
// panel is closed; "Settings.xml" is written when the panel object is
// destroyed (when it is opened again or the editor goes).
//
// Threads: message thread only. The settings are the processor's atomics:
// written here, read by the editor's timer and (glb_rpc) the audio thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OstrilonAudioProcessor;

class PnxSettingsPanel : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    PnxSettingsPanel (OstrilonAudioProcessor& processor, int width, int height);
    ~PnxSettingsPanel() override; // writes "Settings.xml" first

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;

    // Adds a checkbox at the next place of the grid (eight rows a column).
    void CreateCheckbox (juce::String id, juce::String label, bool state);

    // Stores one setting ("glb_stt", "glb_svu" or "glb_rpc"; others are ignored).
    void SetGlobalSetting (juce::String id, double value);

    // Called by the Close button; set by whoever opens the panel.
    std::function<void()> onClose;

    //==========================================================================
    // What the panel needs of the editor that opens it. The editor builds one
    // from its own members; every reference must outlive the panel, which the
    // editor guarantees by owning the panel in `panel`.
    struct EditorLink
    {
        juce::Component& editor;
        std::unique_ptr<PnxSettingsPanel>& panel;      // the editor's settingsPanel
        OstrilonAudioProcessor& processor;
        std::function<void (bool showTips)> setShowTips; // the tooltip window's flag
        juce::Array<juce::Component*> meters;            // shown while glb_svu > 0
    };

    // The editor's ShowSettingsWindow: replaces the panel held in link.panel
    // by a new 480 x 240 one (the old one writes the file as it goes), lays
    // it over the editor and fades it in; its Close button runs Close(link).
    // While it is open the editor takes no clicks. An editor without a parent
    // component gets the panel as its own front-most child instead, and then
    // keeps taking clicks (blocking them would block the panel too).
    static void ShowSettingsWindow (const EditorLink& link);

    // The close function: the editor takes clicks again, the panel fades out
    // and leaves its parent (the object stays in link.panel), the tooltips
    // and the meters follow the settings.
    static void Close (const EditorLink& link);

    // Laid over the editor: from ShowSettingsWindow until Close.
    bool isOpen() const noexcept { return getParentComponent() != nullptr; }

    juce::Button& getCloseButton() noexcept { return *btnClose; }
    int getNumCheckboxes() const noexcept { return checkboxes.size(); }
    juce::ToggleButton* getCheckbox (int index) const noexcept { return checkboxes[index]; }

private:
    OstrilonAudioProcessor& audioProcessor;
    int gridRow = 0;
    int gridColumn = 0;
    std::unique_ptr<juce::TextButton> btnClose;
    juce::OwnedArray<juce::ToggleButton> checkboxes;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PnxSettingsPanel)
};
