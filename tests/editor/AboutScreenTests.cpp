// The about screen: its size and version line, Show with its fade, and the
// presses that close it (the version line keeps it; the corner is the way
// to the game).

#include "DialogTestSupport.h"
#include "OstrilonArtwork.h"
#include "PnxAboutScreen.h"


using namespace dialog_test;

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

    void showFully()
    {
        screen.Show();
        ASSERT_TRUE (runMessageLoopUntil ([this] { return screen.getAlpha() == 1.0f; }, 2000));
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
    runMessageLoop (120);
    EXPECT_LT (screen.getAlpha(), 1.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return screen.getAlpha() == 1.0f; }, 2000));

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
    EXPECT_TRUE (runMessageLoopUntil ([&] { return screen.getAlpha() == 1.0f; }, 2000));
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

    runMessageLoop (600); // the proxy has faded and gone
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
