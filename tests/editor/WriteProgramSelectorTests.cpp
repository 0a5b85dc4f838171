// The bank-slot chooser: its panel, the list it offers, CANCEL and WRITE,
// through a fake modal loop and through JUCE's real one.

#include "DialogTestSupport.h"
#include "WriteProgramSelector.h"

using namespace dialog_test;

namespace
{
// Builds 128 names, "Program 0" to "Program 127", so list text can be matched to slot index; the
// item at index 100 reads "Program 100".
juce::StringArray bankNames()
{
    juce::StringArray names;
    for (int k = 0; k < 128; ++k)
        names.add ("Program " + juce::String (k));
    return names;
}

// The selector as the editor holds it: a hidden child centred in 800 x 430.
class WriteProgramSelectorTest : public ::testing::Test
{
protected:
    // The selector is added hidden and centred in 800 x 430. Its 600 x 200 size puts it at (100,
    // 115). editorButton is a sibling that counts clicks reaching the rest of the editor.
    void SetUp() override
    {
        editor.setSize (800, 430);
        editor.addChildComponent (selector);
        selector.setCentrePosition (editor.getLocalBounds().getCentre());
        editor.addAndMakeVisible (editorButton);
        editorButton.setBounds (10, 10, 60, 20);
        editorButton.onClick = [this] { ++editorButtonClicks; };
    }

    juce::Component editor;
    WriteProgramSelector selector;
    juce::TextButton editorButton;
    int editorButtonClicks = 0;
};
} // namespace

TEST_F (WriteProgramSelectorTest, PanelHoldsTitleListAndButtons)
{
    EXPECT_FALSE (selector.isVisible());
    EXPECT_EQ (selector.getBounds(), juce::Rectangle<int> (100, 115, 600, 200));

    struct Child
    {
        const char* name;
        juce::Rectangle<int> bounds;
    };
    // The four children in child order, with their names and bounds relative to the selector.
    const Child children[] = { { "lblTitle", { 24, 24, 552, 56 } },
                               { "cmbProgram", { 24, 100, 552, 32 } },
                               { "Cancel", { 128, 150, 150, 40 } },
                               { "WRITE", { 320, 150, 150, 40 } } };
    ASSERT_EQ (selector.getNumChildComponents(), 4);
    for (int i = 0; i < 4; ++i)
    {
        auto* child = selector.getChildComponent (i);
        EXPECT_EQ (child->getName(), children[i].name);
        EXPECT_EQ (child->getBounds(), children[i].bounds);
        EXPECT_TRUE (child->isVisible());
    }

    // Child 0 must be a non-editable Label, so the title cannot be changed by the user.
    auto* title = dynamic_cast<juce::Label*> (selector.getChildComponent (0));
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->getText(), "CHOOSE PROGRAM LOCATION");
    EXPECT_FLOAT_EQ (title->getFont().getHeight(), 26.0f);
    EXPECT_EQ (title->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    EXPECT_FALSE (title->isEditable());

    EXPECT_FALSE (selector.getProgramList().isTextEditable());
    EXPECT_EQ (selector.getCancelButton().getButtonText(), "CANCEL");
    EXPECT_EQ (selector.getWriteButton().getButtonText(), "WRITE");
    for (auto* button : { &selector.getCancelButton(), &selector.getWriteButton() })
    {
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF000000));
        EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xFF5B5B5B));
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), juce::Colour (0xFFFFFFFF));
        EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
}

// ChooseSlot returns a zero-based slot, while list item ids are slot + 1 because a ComboBox uses
// id 0 for no selection. Choosing id 101 gives slot 100. A current value of -1 leaves id 0
// selected, so WRITE returns -1.
TEST_F (WriteProgramSelectorTest, WriteReturnsTheChosenSlotAndCancelReturnsMinusOne)
{
    ScreenWindow onScreen (editor);
    FakeModalCalls modal;

    struct Case
    {
        int current;
        int choose;          // item id to select in the list; 0 keeps the selection
        bool write;          // WRITE, else CANCEL
        int expected;
    };
    const Case cases[] = {
        { 5, 0, true, 5 },      // the current program is preselected
        { 5, 101, true, 100 },  // slot 100
        { 5, 128, true, 127 },  // last slot
        { 5, 1, true, 0 },      // first slot
        { 5, 101, false, -1 },  // CANCEL
        { -1, 0, true, -1 },    // nothing selected: no slot
    };

    for (const auto& c : cases)
    {
        // The fake modal loop runs this while the selector is shown: it checks the list, picks an
        // item, and clicks a button. Either button must hide the selector before the loop returns.
        modal.answerModalLoop = [&] (juce::Component& shown)
        {
            EXPECT_EQ (&shown, &selector);
            EXPECT_TRUE (selector.isVisible());
            auto& list = selector.getProgramList();
            EXPECT_EQ (list.getNumItems(), 128);
            EXPECT_EQ (list.getItemText (100), "Program 100");
            EXPECT_EQ (list.getItemId (100), 101);
            EXPECT_EQ (list.getSelectedId(), c.current + 1);
            if (c.choose != 0)
                list.setSelectedId (c.choose, juce::dontSendNotification);
            Pointer::click (c.write ? selector.getWriteButton() : selector.getCancelButton());
            EXPECT_FALSE (selector.isVisible());
            return 0;
        };
        EXPECT_EQ (selector.ChooseSlot (bankNames(), c.current), c.expected) << c.current << " " << c.choose;
        EXPECT_FALSE (selector.isVisible());
    }
}

// A slot with an empty name still keeps all 128 items. Slot 7 is preselected as id 8, and WRITE
// returns 7.
TEST_F (WriteProgramSelectorTest, ASlotWithoutNameCanStillBeChosen)
{
    FakeModalCalls modal;
    auto names = bankNames();
    names.set (7, {});
    modal.answerModalLoop = [&] (juce::Component&)
    {
        EXPECT_EQ (selector.getProgramList().getNumItems(), 128);
        EXPECT_EQ (selector.getProgramList().getSelectedId(), 8);
        selector.buttonClicked (&selector.getWriteButton());
        return 0;
    };
    EXPECT_EQ (selector.ChooseSlot (names, 7), 7);
}

TEST_F (WriteProgramSelectorTest, FadesInOver150Milliseconds)
{
    FakeModalCalls modal;
    // Inside the loop the alpha starts at 0.0, and pumping messages for up to 1000 ms must bring
    // it to 1.0. CANCEL then yields -1.
    modal.answerModalLoop = [&] (juce::Component&)
    {
        EXPECT_TRUE (selector.isVisible());
        EXPECT_FLOAT_EQ (selector.getAlpha(), 0.0f);
        EXPECT_TRUE (messageloop::pumpUntil ([&] { return selector.getAlpha() == 1.0f; }, 1000));
        selector.buttonClicked (&selector.getCancelButton());
        return 0;
    };
    EXPECT_EQ (selector.ChooseSlot (bankNames(), 0), -1);
}

// JUCE's own modal loop: the rest of the editor takes no clicks until WRITE
// ends the loop with the chosen slot.
TEST_F (WriteProgramSelectorTest, RealModalLoopEndsWithWrite)
{
    ScreenWindow onScreen (editor);
    int clicksWhileModal = -1;
    // ChooseSlot blocks in JUCE's modal loop, and this callback runs inside it after 200 ms. The
    // click on editorButton must not count, and WRITE with id 43 selected returns slot 42.
    juce::Timer::callAfterDelay (200, [&]
    {
        Pointer::clickOnly (editorButton, { 30, 10 });
        clicksWhileModal = editorButtonClicks;
        selector.getProgramList().setSelectedId (43, juce::dontSendNotification);
        Pointer::clickOnly (selector.getWriteButton(), { 75, 20 });
    });

    EXPECT_EQ (selector.ChooseSlot (bankNames(), 3), 42);
    EXPECT_EQ (clicksWhileModal, 0);
    EXPECT_FALSE (selector.isCurrentlyModal());
    EXPECT_FALSE (selector.isVisible());

    // After the modal loop ends, the editor takes clicks again.
    Pointer::click (editorButton);
    EXPECT_EQ (editorButtonClicks, 1);
}

// setVisible leaves the selector behind laterSibling in child order. Taking a snapshot makes it
// paint, and painting moves it to the front.
TEST_F (WriteProgramSelectorTest, PaintingBringsThePanelToTheFront)
{
    juce::Component laterSibling;
    editor.addAndMakeVisible (laterSibling);
    selector.setVisible (true);
    ASSERT_NE (editor.getChildren().getLast(), &selector);

    const auto image = selector.createComponentSnapshot (selector.getLocalBounds(), false, 1.0f);
    EXPECT_EQ (editor.getChildren().getLast(), &selector);
    // A point inside the panel, below its buttons, shows the background with alpha 0xF0.
    const auto background = image.getPixelAt (10, 190);
    EXPECT_EQ (background.getAlpha(), 0xF0);
    EXPECT_NEAR (background.getRed(), 0x10, 1);
}
