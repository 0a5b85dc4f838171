/*
 * Builds the global-settings panel and links it between the editor and the processor's atomic
 * settings. The constructor adds a Close button and one checkbox per SettingList entry, each
 * starting from its current atomic value. Each toggle then stores 1 or 0 straight into the
 * matching atomic through SetGlobalSetting. ShowSettingsWindow creates the panel, lays it over the
 * editor and hands Close to the button. Close restores the editor's clicks, detaches the panel and
 * applies the tooltip and meter settings. The destructor saves the globals.
 */
#include "SettingsPanel.h"

#include "DialogStyle.h"
#include "PluginProcessor.h"

namespace
{
constexpr int panelWidth = 480;
constexpr int panelHeight = 240;
const juce::Colour backgroundColour (0xF91F2222);
const juce::Colour frameColour (0xFFC0C0C0);
} // namespace

PnxSettingsPanel::PnxSettingsPanel (OstrilonAudioProcessor& processor, int width, int height)
    : audioProcessor (processor)
{
    setSize (width, height);

    btnClose = std::make_unique<juce::TextButton>();
    addAndMakeVisible (*btnClose);
    btnClose->setBounds (width - 60, 1, 60, 22);
    btnClose->setButtonText ("Close");
    btnClose->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The button only forwards the click. Until ShowSettingsWindow sets onClose, a click does
    // nothing.
    btnClose->onClick = [this]
    {
        if (onClose)
            onClose();
    };

    // Checkboxes follow SettingList order, so checkbox i, its id and atomic slot i all match.
    // dontSendNotification in CreateCheckbox keeps the initial state from being written back.
    for (int i = 0; i < NumSettings; ++i)
        CreateCheckbox (SettingList[i].id, SettingList[i].label,
                        audioProcessor.globalSettings[i].load (std::memory_order_relaxed) != 0);
}

PnxSettingsPanel::~PnxSettingsPanel()
{
    audioProcessor.SaveGlobals();
}

void PnxSettingsPanel::CreateCheckbox (juce::String id, juce::String label, bool state)
{
    auto* checkbox = checkboxes.add (new juce::ToggleButton (id));
    addAndMakeVisible (checkbox);
    checkbox->setComponentID (id);
    checkbox->setButtonText (label);
    // Rows are 38 pixels apart from y 44, and columns are 360 apart from x 140. Example: index 8
    // wraps to column 1, row 0, at (500, 44).
    checkbox->setBounds (gridColumn * 360 + 140, gridRow * 38 + 44, 250, 24);
    checkbox->addListener (this);
    checkbox->setToggleState (state, juce::dontSendNotification);

    // After row 7 the next checkbox starts a new column.
    if (gridRow == 7)
    {
        gridRow = 0;
        ++gridColumn;
    }
    else
    {
        ++gridRow;
    }
}

void PnxSettingsPanel::SetGlobalSetting (juce::String id, double value)
{
    for (int i = 0; i < NumSettings; ++i)
        if (id == SettingList[i].id)
            audioProcessor.globalSettings[i].store (static_cast<int32_t> (value), std::memory_order_relaxed);
}

void PnxSettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    g.setColour (frameColour);
    g.drawRect (getLocalBounds(), 3);
    g.fillRect (0, 0, getWidth(), 24);

    g.setColour (juce::Colours::black);
    g.setFont (18.0f);
    g.drawText ("Global Settings", 0, 0, getWidth(), 24, juce::Justification::centred, true);
}

void PnxSettingsPanel::resized() {}

void PnxSettingsPanel::buttonClicked (juce::Button* button)
{
    SetGlobalSetting (button->getComponentID(), button->getToggleState() ? 1.0 : 0.0);
}

void PnxSettingsPanel::comboBoxChanged (juce::ComboBox* comboBox)
{
    // Stores the zero-based selected index, which is -1 when nothing is selected.
    SetGlobalSetting (comboBox->getComponentID(), comboBox->getSelectedItemIndex());
}

//==============================================================================
void PnxSettingsPanel::ShowSettingsWindow (const EditorLink& link)
{
    // Clicks are blocked only when the editor has a parent. Otherwise the panel becomes the
    // editor's own child and would be blocked with it.
    auto* parent = link.editor.getParentComponent();
    if (parent != nullptr)
        link.editor.setInterceptsMouseClicks (false, false);

    // Replacing the held panel destroys it, which writes the settings file.
    link.panel = std::make_unique<PnxSettingsPanel> (link.processor, panelWidth, panelHeight);
    auto& panel = *link.panel;

    (parent != nullptr ? parent : &link.editor)->addChildComponent (panel);
    panel.centreWithSize (panelWidth, panelHeight);
    panel.animator.fadeIn (&panel, dialogstyle::fadeMilliseconds);
    // The lambda copies the link, references included, so Close later reaches the same editor,
    // holder and meters.
    panel.onClose = [link] { Close (link); };
}

void PnxSettingsPanel::Close (const EditorLink& link)
{
    link.editor.setInterceptsMouseClicks (true, true);

    if (auto* panel = link.panel.get())
    {
        // The object stays in link.panel, so isOpen turns false here. The settings file is written
        // only when the panel is destroyed.
        panel->animator.fadeOut (panel, dialogstyle::fadeMilliseconds);
        if (auto* parent = panel->getParentComponent())
            parent->removeChildComponent (panel);
    }

    const auto& settings = link.processor.globalSettings;
    if (link.setShowTips)
        link.setShowTips (settings[glb_stt].load (std::memory_order_relaxed) > 0);

    // Null entries in the meter list are skipped.
    const bool showMeters = settings[glb_svu].load (std::memory_order_relaxed) > 0;
    for (auto* meter : link.meters)
        if (meter != nullptr)
            meter->setVisible (showMeters);
}
