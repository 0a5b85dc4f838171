// The real modal calls, answered through the windows JUCE opens: alert
// boxes with one to three buttons (by click and by Escape), a pop-up menu,
// and the framework's file chooser for opening and saving.

#include "DialogTestSupport.h"

using namespace dialog_test;

namespace
{
juce::Component* topModal()
{
    return juce::ModalComponentManager::getInstance()->getModalComponent (0);
}

template <typename ComponentType>
ComponentType* findDescendant (juce::Component& root, const std::function<bool (ComponentType&)>& wanted = nullptr)
{
    for (auto* child : root.getChildren())
    {
        if (auto* match = dynamic_cast<ComponentType*> (child))
            if (wanted == nullptr || wanted (*match))
                return match;
        if (auto* deeper = findDescendant<ComponentType> (*child, wanted))
            return deeper;
    }
    return nullptr;
}

juce::Button* buttonWithText (juce::Component& root, const juce::String& text)
{
    return findDescendant<juce::Button> (root, [&] (juce::Button& b) { return b.getButtonText() == text; });
}

// Runs action once a modal component of the wanted kind is up; until then
// it looks again a little later, posting a copy of itself.
template <typename ComponentType>
struct ActWhenModal
{
    std::function<void (ComponentType&)> action;

    void operator()() const
    {
        if (auto* modal = dynamic_cast<ComponentType*> (topModal()); modal != nullptr && modal->isShowing())
            action (*modal);
        else
            juce::Timer::callAfterDelay (20, *this);
    }
};

// Runs action inside the modal loop that is about to start, once a modal
// component of the wanted kind is up.
template <typename ComponentType>
void whenModal (std::function<void (ComponentType&)> action)
{
    juce::Timer::callAfterDelay (50, ActWhenModal<ComponentType> { std::move (action) });
}

juce::MessageBoxOptions box (int numButtons)
{
    auto options = juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon).withTitle ("Title").withMessage ("Message");
    for (int i = 0; i < numButtons; ++i)
        options = options.withButton ("Button " + juce::String (i));
    return options;
}
} // namespace

TEST (RealModalCalls, AlertBoxAnswersWithTheIndexOfTheButtonPressed)
{
    for (int numButtons = 1; numButtons <= 3; ++numButtons)
        for (int pressed = 0; pressed < numButtons; ++pressed)
        {
            whenModal<juce::AlertWindow> ([pressed] (juce::AlertWindow& alert)
            {
                auto* button = buttonWithText (alert, "Button " + juce::String (pressed));
                ASSERT_NE (button, nullptr);
                Pointer::clickOnly (*button, button->getLocalBounds().getCentre());
            });
            EXPECT_EQ (ModalCalls::current().showAlertBox (box (numButtons)), pressed)
                << numButtons << " buttons, pressed " << pressed;
        }
}

TEST (RealModalCalls, EscapeAnswersWithTheLastButton)
{
    for (int numButtons = 2; numButtons <= 3; ++numButtons)
    {
        whenModal<juce::AlertWindow> ([] (juce::AlertWindow& alert)
        {
            auto* peer = alert.getPeer();
            ASSERT_NE (peer, nullptr);
            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        });
        EXPECT_EQ (ModalCalls::current().showAlertBox (box (numButtons)), numButtons - 1) << numButtons;
    }
}

TEST (RealModalCalls, MenuReturnsTheChosenItemOrZero)
{
    // A menu closes itself while no window of the process has the focus
    // (so this test runs alone: see FocusTests.cmake).
    juce::Component editor;
    editor.setSize (200, 100);
    editor.setWantsKeyboardFocus (true);
    ScreenWindow onScreen (editor);
    editor.toFront (true);
    ASSERT_TRUE (messageloop::pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 3000));

    juce::PopupMenu menu;
    menu.addItem (7, "Seven");
    menu.addItem (9, "Nine");

    juce::Timer::callAfterDelay (200, [] { juce::PopupMenu::dismissAllActiveMenus(); });
    EXPECT_EQ (ModalCalls::current().showMenu (menu, juce::PopupMenu::Options()), 0);

    whenModal<juce::Component> ([] (juce::Component& window)
    {
        // The menu's second item; menus act on the release after a short delay.
        juce::Timer::callAfterDelay (300, [&window]
        {
            auto* item = window.getChildComponent (1);
            ASSERT_NE (item, nullptr);
            Pointer::clickOnly (*item, item->getLocalBounds().getCentre());
        });
    });
    EXPECT_EQ (ModalCalls::current().showMenu (menu, juce::PopupMenu::Options()), 9);
}

class RealFileChooser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("ostrilon-chooser", "");
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile ("existing.xml").replaceWithText ("<x/>"));
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Types name into the chooser's file name box and presses the button.
    static void answer (const juce::String& name, bool confirm)
    {
        whenModal<juce::FileChooserDialogBox> ([name, confirm] (juce::FileChooserDialogBox& dialog)
        {
            auto* browser = findDescendant<juce::FileBrowserComponent> (dialog);
            ASSERT_NE (browser, nullptr);
            browser->setFileName (name);
            auto* button = buttonWithText (dialog, confirm ? browser->getActionVerb() : TRANS ("Cancel"));
            ASSERT_NE (button, nullptr);
            Pointer::clickOnly (*button, button->getLocalBounds().getCentre());
        });
    }

    juce::File folder;
};

TEST_F (RealFileChooser, ReturnsTheFullPathOfTheChosenFileOrNothing)
{
    ModalCalls::FileRequest open;
    open.title = "Open file...";
    open.initialFileOrDirectory = folder;
    open.filePatterns = "*";
    open.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    answer ("existing.xml", true);
    EXPECT_EQ (ModalCalls::current().chooseFile (open), folder.getChildFile ("existing.xml").getFullPathName());

    answer ("existing.xml", false);
    EXPECT_EQ (ModalCalls::current().chooseFile (open), "");

    ModalCalls::FileRequest save = open;
    save.title = "Save as...";
    save.initialFileOrDirectory = folder.getChildFile ("MidiMap.xml");
    save.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                 | juce::FileBrowserComponent::warnAboutOverwriting;

    answer ("new map", true);
    EXPECT_EQ (ModalCalls::current().chooseFile (save), folder.getChildFile ("new map").getFullPathName());
    EXPECT_FALSE (folder.getChildFile ("new map").exists()); // choosing writes nothing
}
