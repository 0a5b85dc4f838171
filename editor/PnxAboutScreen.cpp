/*
 * Shows the about picture with a centred version line over its parent. Show fills in the text,
 * raises the screen and fades it in. Any press fades it out again; a press in the bottom-right
 * corner first opens the hidden game window or brings it to the front. SetScreenSize sets the size
 * and places the label. The constructor calls it with zeros before the screen has a parent, so the
 * screen starts at the primary display's size.
 */
#include "PnxAboutScreen.h"

#include "EasterEggWindow.h"
#include "OstrilonArtwork.h"

namespace
{
constexpr int fadeMilliseconds = 500;
constexpr int cornerSize = 20;

#ifdef JucePlugin_VersionString
const char* const pluginVersion = JucePlugin_VersionString;
#else
const char* const pluginVersion = "1.0.2";
#endif

// The only way into the hidden game. The window belongs to nobody: it lives
// until it is closed or the framework shuts down. While one is open, the
// corner brings it to the front instead of opening a second.
void openGameWindow()
{
    EasterEggWindow::openOrBringToFront();
}
} // namespace

PnxAboutScreen::PnxAboutScreen()
{
    lblVersionInfo = std::make_unique<juce::Label> ("lblVersionInfo");
    lblVersionInfo->setFont (juce::Font (12.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    lblVersionInfo->setJustificationType (juce::Justification::centred);
    lblVersionInfo->setEditable (false, false, false);
    addAndMakeVisible (*lblVersionInfo);

    SetScreenSize (0, 0);
}

PnxAboutScreen::~PnxAboutScreen()
{
    lblVersionInfo.reset();
}

void PnxAboutScreen::SetScreenSize (int width, int height)
{
    juce::Rectangle<int> area;
    if (auto* parent = getParentComponent())
        area = parent->getLocalBounds();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->totalArea;

    // A zero takes the area's size. With neither a parent nor a primary display the area stays
    // empty, so that side becomes 0.
    if (width == 0)
        width = area.getWidth();
    if (height == 0)
        height = area.getHeight();

    setSize (width, height);
    // Example: width 800 gives x = (800 - 710) / 2 = 45, centring the 710-pixel line. A width
    // below 710 gives a negative x.
    lblVersionInfo->setBounds ((width - 710) / 2, 380, 710, 24);
}

juce::String PnxAboutScreen::versionText()
{
    return "Version: " + juce::String (pluginVersion) + " - build date: "
           + juce::Time::getCompilationDate().toString (true, false) + " ";
}

bool PnxAboutScreen::isInGameCorner (juce::Point<int> position, int width, int height)
{
    // Both comparisons are strict. Example: with width 500 a press counts only from x = 481 on, so
    // x = 480 stays outside.
    return position.x > width - cornerSize && position.y > height - cornerSize;
}

void PnxAboutScreen::Show()
{
    lblVersionInfo->setText (versionText(), juce::dontSendNotification);
    toFront (true);
    animator.fadeIn (this, fadeMilliseconds);
}

void PnxAboutScreen::mouseDown (const juce::MouseEvent& e)
{
    // The fade-out runs after a corner press too, so the about screen closes as the game opens.
    if (isInGameCorner (e.getPosition(), getWidth(), getHeight()))
        openGameWindow();

    animator.fadeOut (this, fadeMilliseconds);
}

void PnxAboutScreen::paint (juce::Graphics& g)
{
    g.drawImageAt (aboutImage(), 0, 0);
}

juce::Image PnxAboutScreen::aboutImage()
{
    // ImageCache keeps the decoded image for this data, so repeated paints don't decode it again.
    return juce::ImageCache::getFromMemory (OstrilonArtwork::AboutScreenImage_png, OstrilonArtwork::AboutScreenImage_pngSize);
}
