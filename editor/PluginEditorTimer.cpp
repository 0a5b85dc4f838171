// The editor's UI timer and tooltip window.

#include "PluginEditor.h"

#include "COstrilon.h"

OstrilonAudioProcessorEditor::UI_Timer::UI_Timer (OstrilonAudioProcessorEditor& ownerToUpdate)
    : owner (&ownerToUpdate)
{
}

OstrilonAudioProcessorEditor::UI_Timer::~UI_Timer() = default;

void OstrilonAudioProcessorEditor::UI_Timer::timerCallback()
{
    auto& editor = *owner;
    auto& processor = editor.audioProcessor;

    // Parameter controls follow their parameters without notifying anybody,
    // so nothing comes back through sliderValueChanged.
    for (int index = 0; index < Ostrilonparam::NumParams; ++index)
    {
        const char* const id = Ostrilonparam::FxParams[index].id;
        for (auto* child : editor.getChildren())
        {
            if (child->getComponentID() != id)
                continue;
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                slider->setValue (static_cast<double> (processor.params[(size_t) index]->getValue()), juce::dontSendNotification);
            break;
        }
    }

    if (editor.lastShownProgram != processor.currentProgram.load())
        editor.UpdateProgramLabel ({});

    // The download question is modal, and the open settings panel makes the
    // editor ignore clicks: shown together, neither could be answered with
    // the mouse. So the question waits, its status still pending, for a
    // check after the panel has been closed.
    tickCounter = tickCounter < 100 ? tickCounter + 1 : 0;
    const bool settingsOpen = editor.settingsPanel != nullptr && editor.settingsPanel->isOpen();
    if (tickCounter == 50 && ! settingsOpen && processor.getUpdateStatus() == UpdateStatus::Available)
        editor.ShowUpdateInfo();

    if (processor.globalSettings[glb_svu].load() > 0)
    {
        // An engine being rebuilt or flushed shows as silence.
        float spring = 0.0f, digital = 0.0f, dry = 0.0f;
        if (auto* engine = processor.acquireEngine())
        {
            spring = engine->spring->meterLevel;
            digital = engine->digital->meterLevel;
            dry = envDry;
            processor.releaseEngine();
        }
        editor.vuSpring.setLevel (spring);
        editor.vuDigital.setLevel (digital);
        editor.vuDry.setLevel (dry);
    }
}

OstrilonAudioProcessorEditor::myToolTipWindow::myToolTipWindow()
    : juce::TooltipWindow (nullptr, 700)
{
}

OstrilonAudioProcessorEditor::myToolTipWindow::~myToolTipWindow() = default;

juce::String OstrilonAudioProcessorEditor::myToolTipWindow::getTipFor (juce::Component& component)
{
    if (! showTips)
        return {};
    if (juce::Process::isForegroundProcess())
        return juce::TooltipWindow::getTipFor (component);
    // The keyboard stays with the host (HostKeyboard), so on Linux JUCE seldom
    // counts the plug-in as in the foreground; the host's window being the
    // active one counts too. The framework's other conditions as it has them.
    auto* client = dynamic_cast<juce::TooltipClient*> (&component);
    auto* editor = component.findParentComponentOfClass<OstrilonAudioProcessorEditor>();
    if (client == nullptr || editor == nullptr || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
        || component.isCurrentlyBlockedByAnotherModalComponent() || ! editor->hostKeyboard.isHostWindowActive())
        return {};
    return client->getTooltip();
}
