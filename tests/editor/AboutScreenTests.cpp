// The about screen: its size and version line, Show with its fade, the
// presses that close it (the version line keeps it), and its corner, the way
// into the game: one game window, brought to the front by the next press
// there, and kept when the editor and its processor go.

#include "CTetris.h"
#include "DialogTestSupport.h"
#include "EasterEggWindow.h"
#include "LCD_Simulator.h"
#include "LcdSurface.h"
#include "OstrilonArtwork.h"
#include "PluginEditor.h"
#include "PnxAboutScreen.h"

#include <vector>

using namespace dialog_test;

namespace
{
// Every game window on the desktop (there must never be more than one).
std::vector<EasterEggWindow*> gameWindows()
{
    std::vector<EasterEggWindow*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<EasterEggWindow*> (desktop.getComponent (i)))
            windows.push_back (window);
    return windows;
}

// A top-level window's place in the desktop's order, front-most last.
int desktopIndex (juce::Component& window)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent (i) == &window)
            return i;
    return -1;
}

// Closes the game window, if one is open, as its close button does.
void closeGameWindow()
{
    if (auto* window = EasterEggWindow::getOpenWindow())
        window->closeButtonPressed();
    messageloop::pump (20);
    Tetris = CTetris();
}

// Counts the times a component is brought to the front.
struct BroughtToFront : juce::ComponentListener
{
    void componentBroughtToFront (juce::Component&) override { ++count; }
    int count = 0;
};
} // namespace

TEST (AboutScreen, VersionLineNamesVersionAndBuildDateAndEndsWithABlank)
{
    const auto text = PnxAboutScreen::versionText();
    const juce::String prefix ("Version: 1.0.2 - build date: ");
    ASSERT_TRUE (text.startsWith (prefix)) << text;
    ASSERT_TRUE (text.endsWith (" ")) << text;

    // "7 Mar 2025": day without a leading zero, English month, four-digit year.
    const auto date = juce::StringArray::fromTokens (text.substring (prefix.length()).trimEnd(), " ", "");
    ASSERT_EQ (date.size(), 3) << text;
    EXPECT_TRUE (date[0].containsOnly ("0123456789") && ! date[0].startsWith ("0") && date[0].getIntValue() <= 31) << text;
    EXPECT_TRUE (juce::StringArray ({ "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" })
                     .contains (date[1])) << text;
    EXPECT_TRUE (date[2].length() == 4 && date[2].containsOnly ("0123456789")) << text;
    EXPECT_EQ (PnxAboutScreen::versionText(),
               "Version: 1.0.2 - build date: " + juce::Time::getCompilationDate().toString (true, false) + " ");
}

TEST (AboutScreen, ScreenSizeComesFromTheArgumentsOrTheParent)
{
    PnxAboutScreen screen;
    const auto& label = screen.getVersionLabel();
    EXPECT_FALSE (screen.isVisible());
    EXPECT_EQ (label.getName(), "lblVersionInfo");
    EXPECT_TRUE (label.isVisible());
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.0f);
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_FALSE (label.isEditable());

    // Without a parent, 0 stands for the display's size.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        EXPECT_EQ (screen.getBounds(), display->totalArea.withZeroOrigin());
    }

    screen.setTopLeftPosition (5, 7);
    screen.SetScreenSize (800, 430);
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (5, 7, 800, 430)); // keeps its position
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (45, 380, 710, 24));

    juce::Component parent;
    parent.setSize (601, 300);
    parent.addChildComponent (screen);
    screen.SetScreenSize (0, 0);
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (5, 7, 601, 300));
    EXPECT_EQ (label.getX(), -54); // (601 - 710) / 2, truncated toward zero
    screen.SetScreenSize (0, 200);
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (5, 7, 601, 200));
    parent.removeChildComponent (&screen);
}

TEST (AboutScreen, GameCornerIsTheLastNineteenPixelsOfBothSides)
{
    struct Case
    {
        int x, y;
        bool inCorner;
    };
    const Case cases[] = { { 780, 420, false }, { 781, 420, true }, { 790, 410, false }, { 790, 411, true },
                           { 781, 411, true },  { 799, 429, true }, { 100, 420, false }, { 790, 100, false },
                           { 780, 410, false } };
    for (const auto& c : cases)
        EXPECT_EQ (PnxAboutScreen::isInGameCorner ({ c.x, c.y }, 800, 430), c.inCorner) << c.x << ", " << c.y;
}

namespace
{
// The screen as the editor holds it: its last, hidden child at 800 x 430.
class AboutScreenOnEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.setSize (800, 430);
        editor.addAndMakeVisible (control);
        control.setBounds (0, 0, 800, 430);
        screen.SetScreenSize (800, 430);
        editor.addChildComponent (screen);
    }

    void TearDown() override { closeGameWindow(); }

    void showFully()
    {
        screen.Show();
        ASSERT_TRUE (messageloop::pumpUntil ([this] { return screen.getAlpha() == 1.0f; }, 2000));
    }

    juce::Component editor;
    juce::TextButton control;
    PnxAboutScreen screen;
};
} // namespace

TEST_F (AboutScreenOnEditor, ShowSetsTheTextRaisesTheScreenAndFadesItIn)
{
    juce::Component laterSibling;
    editor.addAndMakeVisible (laterSibling);

    screen.Show();
    EXPECT_EQ (screen.getVersionLabel().getText(), PnxAboutScreen::versionText());
    EXPECT_EQ (editor.getChildren().getLast(), &screen);
    EXPECT_TRUE (screen.isVisible());
    EXPECT_FLOAT_EQ (screen.getAlpha(), 0.0f);

    // Not done after a quarter of the time, done after it.
    messageloop::pump (120);
    EXPECT_LT (screen.getAlpha(), 1.0f);
    EXPECT_TRUE (messageloop::pumpUntil ([&] { return screen.getAlpha() == 1.0f; }, 2000));

    // Shown at full opacity: Show changes no opacity.
    editor.addAndMakeVisible (laterSibling);
    screen.Show();
    EXPECT_FLOAT_EQ (screen.getAlpha(), 1.0f);
    EXPECT_EQ (editor.getChildren().getLast(), &screen);
}

TEST_F (AboutScreenOnEditor, PressesCloseTheScreenExceptOnTheVersionLine)
{
    ScreenWindow onScreen (editor);
    const juce::Point<int> closingPresses[] = { { 5, 5 }, { 400, 100 }, { 780, 420 }, { 790, 420 }, { 799, 429 } };
    for (const auto press : closingPresses)
    {
        showFully();
        Pointer::click (screen, press);
        EXPECT_FALSE (screen.isVisible()) << press.toString(); // hidden at once; a proxy fades
        closeGameWindow(); // the corner's presses open the game too
    }

    showFully();
    Pointer::click (screen, { 45, 380 });
    Pointer::click (screen, { 754, 403 });
    Pointer::click (screen, { 400, 390 });
    EXPECT_TRUE (screen.isVisible());

    // A press just outside the version line closes it.
    Pointer::click (screen, { 400, 404 });
    EXPECT_FALSE (screen.isVisible());

    // Show during the fade-out starts again from alpha 0.
    screen.Show();
    EXPECT_TRUE (screen.isVisible());
    EXPECT_FLOAT_EQ (screen.getAlpha(), 0.0f);
    EXPECT_TRUE (messageloop::pumpUntil ([&] { return screen.getAlpha() == 1.0f; }, 2000));
}

TEST_F (AboutScreenOnEditor, WhileShownNoClickReachesTheControlsBelow)
{
    ScreenWindow onScreen (editor);
    int clicks = 0;
    control.onClick = [&] { ++clicks; };
    showFully();
    Pointer::click (editor, { 300, 200 });
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (screen.isVisible());

    messageloop::pump (600); // the proxy has faded and gone
    Pointer::click (editor, { 300, 200 });
    EXPECT_EQ (clicks, 1);
}

TEST_F (AboutScreenOnEditor, PaintsTheAboutPictureOnly)
{
    screen.setVisible (true);
    const auto image = screen.createComponentSnapshot (screen.getLocalBounds(), false, 1.0f); // without the label
    const auto picture = juce::ImageCache::getFromMemory (OstrilonArtwork::AboutScreenImage_png,
                                                          OstrilonArtwork::AboutScreenImage_pngSize);
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 800, 430));
    ASSERT_EQ (image.getBounds(), picture.getBounds());
    for (int y = 0; y < 430; y += 13)
        for (int x = 0; x < 800; x += 17)
            ASSERT_EQ (image.getPixelAt (x, y), picture.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (AboutScreenOnEditor, OnlyAPressIntoTheCornerOpensTheGameWindow)
{
    ScreenWindow onScreen (editor);
    struct Case
    {
        int x, y;
        bool opensGame;
    };
    const Case cases[] = { { 780, 420, false }, { 790, 410, false }, { 780, 410, false }, { 5, 5, false },
                           { 400, 404, false }, { 781, 411, true },  { 790, 420, true },  { 799, 429, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        showFully();
        Pointer::click (screen, { c.x, c.y });
        EXPECT_FALSE (screen.isVisible()) << "every press outside the version line closes the screen";

        const auto windows = gameWindows();
        ASSERT_EQ (windows.size(), c.opensGame ? 1u : 0u);
        if (c.opensGame)
        {
            auto* window = windows.front();
            EXPECT_EQ (window, EasterEggWindow::getOpenWindow());
            EXPECT_TRUE (window->isShowing());
            EXPECT_TRUE (window->isAlwaysOnTop());
            EXPECT_NE (window->getView(), nullptr);
            EXPECT_FALSE (Tetris.running) << "the game opens on its splash";

            // The game window stays while the about screen's fade ends.
            messageloop::pump (600);
            EXPECT_EQ (gameWindows(), windows);
            EXPECT_TRUE (window->isShowing());
        }
        closeGameWindow();
    }
}

TEST_F (AboutScreenOnEditor, ASecondPressIntoTheCornerBringsTheOpenGameToTheFront)
{
    ScreenWindow onScreen (editor);
    showFully();
    Pointer::click (screen, { 790, 420 });
    auto* window = EasterEggWindow::getOpenWindow();
    ASSERT_NE (window, nullptr);
    auto* view = window->getView();
    ASSERT_NE (view, nullptr);

    // Moved aside, off the about screen's corner (it opens over the middle
    // of the display): the next press is to reach the corner, not the game.
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    window->setTopLeftPosition (display.getX(), display.getBottom() - window->getHeight());
    ASSERT_FALSE (window->getScreenBounds().contains (screen.getScreenBounds().getBottomRight() - juce::Point<int> (10, 10)));

    // A game is under way.
    ASSERT_TRUE (messageloop::pumpUntil ([view] { return view->hasKeyboardFocus (false); }, 3000));
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
    ASSERT_TRUE (Tetris.running);
    const auto* picture = LCD;

    // Another always-on-top window now lies in front of the game.
    juce::Component cover;
    cover.setSize (200, 100);
    cover.setAlwaysOnTop (true);
    cover.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    cover.setVisible (true);
    messageloop::pump (50);
    ASSERT_LT (desktopIndex (*window), desktopIndex (cover));

    BroughtToFront broughtToFront;
    window->addComponentListener (&broughtToFront);
    showFully();
    Pointer::click (screen, { 790, 420 });
    messageloop::pump (50);

    // The same window, in front again, with the same game: no second window.
    ASSERT_EQ (gameWindows(), std::vector<EasterEggWindow*> { window });
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), window);
    EXPECT_EQ (window->getView(), view);
    EXPECT_GE (broughtToFront.count, 1);
    EXPECT_GT (desktopIndex (*window), desktopIndex (cover));
    EXPECT_TRUE (Tetris.running) << "the game under way goes on";
    EXPECT_EQ (LCD, picture);
    EXPECT_FALSE (screen.isVisible());

    window->removeComponentListener (&broughtToFront);
    cover.removeFromDesktop();
}

// The real editor: the game window belongs to nobody, so it stays open and
// goes on playing when the editor closes and its processor is deleted (as
// long as the framework runs), until its close button is pressed.
class AboutScreenInTheEditor : public ProcessorTest
{
protected:
    void TearDown() override
    {
        onScreen.reset();
        editor.reset();
        ProcessorTest::TearDown();
        closeGameWindow();
    }

    std::unique_ptr<OstrilonAudioProcessorEditor> editor;
    std::unique_ptr<ScreenWindow> onScreen;
};

TEST_F (AboutScreenInTheEditor, GameWindowOutlivesTheEditorAndTheProcessor)
{
    editor = std::make_unique<OstrilonAudioProcessorEditor> (*processor);
    onScreen = std::make_unique<ScreenWindow> (*editor);
    editor->aboutScreen.Show();
    ASSERT_TRUE (messageloop::pumpUntil ([this] { return editor->aboutScreen.getAlpha() == 1.0f; }, 2000));

    Pointer::click (editor->aboutScreen, { 799, 429 });
    EXPECT_FALSE (editor->aboutScreen.isVisible());
    auto* window = EasterEggWindow::getOpenWindow();
    ASSERT_NE (window, nullptr);
    ASSERT_EQ (gameWindows().size(), 1u);
    auto* view = window->getView();
    ASSERT_TRUE (messageloop::pumpUntil ([view] { return view->hasKeyboardFocus (false); }, 3000));
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
    ASSERT_TRUE (Tetris.running);

    onScreen.reset();
    editor.reset();
    processor.reset();

    // Still open, and the game still runs: its picture changes as the piece falls.
    ASSERT_EQ (EasterEggWindow::getOpenWindow(), window);
    EXPECT_TRUE (window->isShowing());
    const auto before = LCD->createCopy();
    EXPECT_TRUE (messageloop::pumpUntil ([&before]
    {
        for (int y = 0; y < LcdHeight; ++y)
            for (int x = 0; x < LcdWidth; ++x)
                if (LCD->getPixelAt (x, y) != before.getPixelAt (x, y))
                    return true;
        return false;
    }, 5000));
    EXPECT_TRUE (Tetris.running);

    window->closeButtonPressed();
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), nullptr);
    EXPECT_TRUE (gameWindows().empty());
    EXPECT_EQ (LCD, nullptr);
    EXPECT_FALSE (Tetris.running);
}
