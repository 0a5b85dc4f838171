// The settings panel over a stand-in editor inside a stand-in host window:
// its checkboxes, the Close button (tooltips and meters follow), when
// "Settings.xml" is written, and an editor without a parent component.

#include "DialogTestSupport.h"
#include "SettingsPanel.h"

using namespace dialog_test;

namespace
{
std::array<int, 3> settingsOf (const OstrilonAudioProcessor& processor)
{
    return { processor.globalSettings[glb_stt].load(), processor.globalSettings[glb_svu].load(),
             processor.globalSettings[glb_rpc].load() };
}

// The values "Settings.xml" holds, in the order of the settings; empty when
// the file is missing.
std::vector<int> settingsInFile()
{
    std::vector<int> values;
    if (const auto root = juce::parseXML (settingsFile()))
        for (auto* setting : root->getChildIterator())
            values.push_back (setting->getIntAttribute ("Value"));
    return values;
}

bool takesClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self;
}

int countPanels (const juce::Component& parent)
{
    int panels = 0;
    for (auto* child : parent.getChildren())
        if (dynamic_cast<PnxSettingsPanel*> (child) != nullptr)
            ++panels;
    return panels;
}

class SettingsPanelTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        host.setSize (800, 430);
        editor.setBounds (0, 0, 800, 430);
        host.addAndMakeVisible (editor);
        const juce::Rectangle<int> meterBounds[] = { { 36, 315, 18, 96 }, { 206, 315, 18, 96 }, { 316, 315, 18, 96 } };
        for (size_t i = 0; i < meters.size(); ++i)
        {
            meters[i].setBounds (meterBounds[i]);
            editor.addAndMakeVisible (meters[i]);
        }
        editorButton.setBounds (10, 10, 60, 20);
        editor.addAndMakeVisible (editorButton);
        editorButton.onClick = [this] { ++editorButtonClicks; };
    }

    void TearDown() override
    {
        settingsPanel.reset();
        ProcessorTest::TearDown();
    }

    PnxSettingsPanel::EditorLink link()
    {
        return { editor, settingsPanel, *processor, [this] (bool show) { showTips = show; },
                 { &meters[0], &meters[1], &meters[2] } };
    }

    void open() { PnxSettingsPanel::ShowSettingsWindow (link()); }

    juce::ToggleButton& checkbox (int index) { return *settingsPanel->getCheckbox (index); }

    bool metersVisible (bool visible) const
    {
        for (const auto& meter : meters)
            if (meter.isVisible() != visible)
                return false;
        return true;
    }

    juce::Component host, editor;
    std::array<juce::Component, 3> meters;
    juce::TextButton editorButton;
    int editorButtonClicks = 0;
    bool showTips = true;
    std::unique_ptr<PnxSettingsPanel> settingsPanel;
};
} // namespace

TEST_F (SettingsPanelTest, OpeningShowsTheSettingsWithoutChangingOrWritingThem)
{
    processor->globalSettings[glb_stt] = 0;
    processor->globalSettings[glb_svu] = 1;
    processor->globalSettings[glb_rpc] = 7;
    ScreenWindow onScreen (host);
    open();

    ASSERT_NE (settingsPanel, nullptr);
    auto& panel = *settingsPanel;
    EXPECT_EQ (panel.getParentComponent(), &host);
    EXPECT_EQ (host.getChildren().getLast(), &panel); // in front of the editor
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (160, 95, 480, 240));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_FLOAT_EQ (panel.getAlpha(), 0.0f); // fading in
    EXPECT_FALSE (takesClicks (editor));

    ASSERT_EQ (panel.getNumCheckboxes(), 3);
    const char* ids[] = { "glb_stt", "glb_svu", "glb_rpc" };
    const char* labels[] = { "Show Tool Tips", "Show VU Meters", "Receive MIDI Program" };
    const bool ticked[] = { false, true, true };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (checkbox (i).getComponentID(), ids[i]);
        EXPECT_EQ (checkbox (i).getButtonText(), labels[i]);
        EXPECT_EQ (checkbox (i).getBounds(), juce::Rectangle<int> (140, 44 + 38 * i, 250, 24));
        EXPECT_EQ (checkbox (i).getToggleState(), ticked[i]) << i;
    }
    EXPECT_EQ (panel.getCloseButton().getButtonText(), "Close");
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (420, 1, 60, 22));

    EXPECT_TRUE (messageloop::pumpUntil ([&] { return panel.getAlpha() == 1.0f; }, 1000));
    EXPECT_EQ (settingsOf (*processor), (std::array<int, 3> { 0, 1, 7 }));
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (SettingsPanelTest, CheckboxesActAtOnceAndTheDisplayFollowsOnClose)
{
    ScreenWindow onScreen (host);
    open();
    auto* panel = settingsPanel.get();

    Pointer::click (checkbox (1)); // Show VU Meters off
    Pointer::click (checkbox (0)); // Show Tool Tips off
    Pointer::click (checkbox (2)); // Receive MIDI Program on
    EXPECT_EQ (settingsOf (*processor), (std::array<int, 3> { 0, 0, 1 }));
    EXPECT_TRUE (metersVisible (true)); // nothing hides before Close
    EXPECT_TRUE (showTips);

    // The editor takes no clicks while the panel is open.
    Pointer::click (editorButton);
    EXPECT_EQ (editorButtonClicks, 0);

    Pointer::click (panel->getCloseButton());
    EXPECT_TRUE (takesClicks (editor));
    EXPECT_EQ (settingsPanel.get(), panel); // kept, not destroyed
    EXPECT_EQ (countPanels (host), 0);
    EXPECT_FALSE (panel->isVisible());
    EXPECT_FALSE (showTips);
    EXPECT_TRUE (metersVisible (false));
    EXPECT_FALSE (settingsFile().exists()); // closing writes nothing

    Pointer::click (editorButton);
    EXPECT_EQ (editorButtonClicks, 1);

    // Reopened: the old panel goes (writing the file), the new one shows
    // the settings as they are now.
    open();
    EXPECT_EQ (settingsInFile(), (std::vector<int> { 0, 0, 1 }));
    EXPECT_EQ (countPanels (host), 1);
    EXPECT_FALSE (checkbox (0).getToggleState());
    EXPECT_FALSE (checkbox (1).getToggleState());
    EXPECT_TRUE (checkbox (2).getToggleState());

    Pointer::click (checkbox (1));
    Pointer::click (checkbox (0));
    Pointer::click (settingsPanel->getCloseButton());
    EXPECT_TRUE (showTips);
    EXPECT_TRUE (metersVisible (true));
    EXPECT_EQ (settingsInFile(), (std::vector<int> { 0, 0, 1 })); // still the old values
}

// "Settings.xml" is written exactly when a panel object is destroyed: on
// reopening and when the editor goes, never on opening the first panel or
// on closing.
TEST_F (SettingsPanelTest, SettingsFileIsWrittenWhenAPanelObjectGoes)
{
    ScreenWindow onScreen (host);
    open();
    processor->globalSettings[glb_rpc] = 1;
    settingsPanel->getCloseButton().onClick();
    EXPECT_FALSE (settingsFile().exists());

    open();
    EXPECT_EQ (settingsInFile(), (std::vector<int> { 1, 1, 1 }));
    ASSERT_TRUE (settingsFile().deleteFile());

    settingsPanel->getCloseButton().onClick();
    EXPECT_FALSE (settingsFile().exists());

    processor->globalSettings[glb_svu] = 0;
    settingsPanel.reset(); // the editor goes
    EXPECT_EQ (settingsInFile(), (std::vector<int> { 1, 0, 1 }));
}

TEST_F (SettingsPanelTest, EditorClosedWhileThePanelIsOpenTakesThePanelAlong)
{
    ScreenWindow onScreen (host);
    open();
    ASSERT_EQ (countPanels (host), 1);
    settingsPanel.reset();
    EXPECT_EQ (countPanels (host), 0);
    EXPECT_EQ (settingsInFile(), (std::vector<int> { 1, 1, 0 }));
}

// An editor without a parent component holds the panel itself, in front of
// its other children, and keeps taking clicks, so the panel works.
TEST_F (SettingsPanelTest, EditorWithoutParentHoldsThePanelItself)
{
    host.removeChildComponent (&editor);
    ScreenWindow onScreen (editor);
    open();

    ASSERT_NE (settingsPanel, nullptr);
    EXPECT_EQ (settingsPanel->getParentComponent(), &editor);
    EXPECT_EQ (editor.getChildren().getLast(), settingsPanel.get());
    EXPECT_EQ (settingsPanel->getBounds(), juce::Rectangle<int> (160, 95, 480, 240));
    EXPECT_TRUE (takesClicks (editor));

    Pointer::click (checkbox (1));
    EXPECT_EQ (processor->globalSettings[glb_svu].load(), 0);
    Pointer::click (settingsPanel->getCloseButton());
    EXPECT_EQ (countPanels (editor), 0);
    EXPECT_TRUE (metersVisible (false));

    open();
    open();
    EXPECT_EQ (countPanels (editor), 1);
}

TEST_F (SettingsPanelTest, OnlyTheThreeSettingIdsAreStored)
{
    PnxSettingsPanel panel (*processor, 480, 240);
    panel.SetGlobalSetting ("glb_rpc", 1.9); // truncated
    panel.SetGlobalSetting ("GLB_STT", 0.0); // the comparison is exact
    panel.SetGlobalSetting ("glb_st", 0.0);
    panel.SetGlobalSetting ("", 0.0);
    panel.SetGlobalSetting ("glb_svu", 0.0);
    EXPECT_EQ (settingsOf (*processor), (std::array<int, 3> { 1, 0, 1 }));

    // A Close button without a close function does nothing.
    panel.getCloseButton().onClick();
}

TEST_F (SettingsPanelTest, CheckboxesFillEightRowsBeforeTheNextColumn)
{
    PnxSettingsPanel panel (*processor, 480, 240);
    for (int i = 3; i < 10; ++i)
        panel.CreateCheckbox ("extra" + juce::String (i), "Extra", i % 2 == 0);

    ASSERT_EQ (panel.getNumCheckboxes(), 10);
    EXPECT_EQ (panel.getCheckbox (7)->getBounds(), juce::Rectangle<int> (140, 44 + 38 * 7, 250, 24));
    EXPECT_EQ (panel.getCheckbox (8)->getBounds(), juce::Rectangle<int> (500, 44, 250, 24));
    EXPECT_EQ (panel.getCheckbox (9)->getBounds(), juce::Rectangle<int> (500, 82, 250, 24));
    EXPECT_TRUE (panel.getCheckbox (8)->getToggleState());
    EXPECT_FALSE (panel.getCheckbox (9)->getToggleState());
}

TEST_F (SettingsPanelTest, PaintsFrameTitleBarAndBackground)
{
    PnxSettingsPanel panel (*processor, 480, 240);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false, 1.0f);
    const juce::Colour frame (0xFFC0C0C0);
    EXPECT_EQ (image.getPixelAt (2, 12), frame);   // title bar, left of the text
    EXPECT_EQ (image.getPixelAt (1, 120), frame);  // border
    EXPECT_EQ (image.getPixelAt (478, 238), frame);
    const auto inside = image.getPixelAt (60, 200);
    EXPECT_NEAR (inside.getAlpha(), 0xF9, 1);
    EXPECT_NEAR (inside.getRed(), 0x1F, 2);
    EXPECT_NEAR (inside.getBlue(), 0x22, 2);
}
