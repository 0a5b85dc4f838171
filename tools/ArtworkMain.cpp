// The artwork program: draws every picture of the editor and the game and
// writes them as PNG files named after their roles.
//
//   OstrilonArtworkGen <output folder>          all pictures
//   OstrilonArtworkGen --preview <file.png> [n] the panel as the editor shows it
//                                               (n 0 or 1: control states; 2: about screen)

#include "AboutArtist.h"
#include "ControlArtist.h"
#include "KnobArtist.h"
#include "PanelArtist.h"
#include "PanelLayout.h"
#include "PreviewComposer.h"
#include "SplashArtist.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// The PNG is encoded into memory and written in one step, so a failed encoding leaves the file
// untouched. Either failure is reported with the file's path.
bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, stream) || ! file.replaceWithData (stream.getData(), stream.getDataSize()))
    {
        std::cerr << "artwork: cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    return true;
}

bool writeAll (const juce::File& folder)
{
    if (! folder.createDirectory())
    {
        std::cerr << "artwork: cannot create " << folder.getFullPathName() << "\n";
        return false;
    }

    // Each name becomes a file name with .png added. All the pictures are drawn before the first
    // one is written.
    const std::pair<const char*, juce::Image> pictures[] = {
        { "BackgroundImage", PanelArtist::drawBackground() },
        { "SmallKnobStrip", KnobArtist::drawStrip (PanelLayout::smallKnob, PanelLayout::knobFrames) },
        { "BigKnobStrip", KnobArtist::drawStrip (PanelLayout::bigKnob, PanelLayout::knobFrames) },
        { "RoutingLedStrip", ControlArtist::drawRoutingLampStrip() },
        { "RoutingButtonStrip", ControlArtist::drawRoutingButtonStrip() },
        { "HitMePadStrip", ControlArtist::drawKickPadStrip() },
        { "PrevButtonStrip", ControlArtist::drawProgramButtonStrip ("<<") },
        { "NextButtonStrip", ControlArtist::drawProgramButtonStrip (">>") },
        { "WriteButtonStrip", ControlArtist::drawProgramButtonStrip ("WRITE") },
        { "FileButtonStrip", ControlArtist::drawProgramButtonStrip ("FILE") },
        { "AboutScreenImage", AboutArtist::drawAboutScreen() },
        { "BMP_Tetris", SplashArtist::drawSplash() },
    };

    bool ok = true;
    for (const auto& [name, image] : pictures)
        ok = writePng (image, folder.getChildFile (juce::String (name) + ".png")) && ok;
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (argc >= 3 && juce::String (argv[1]) == "--preview")
    {
        // The variant defaults to 0, and text that is not a number also reads as 0.
        const int variant = argc >= 4 ? juce::String (argv[3]).getIntValue() : 0;
        // Relative paths are resolved against the current working directory.
        return writePng (PreviewComposer::compose (variant), juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])) ? 0 : 1;
    }
    // Exactly one argument means the output folder. Any other argument count that is not a preview
    // call falls through to the usage message.
    if (argc == 2)
        return writeAll (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])) ? 0 : 1;

    std::cerr << "usage: OstrilonArtworkGen <output folder> | --preview <file.png> [variant]\n";
    // Exit codes: 2 for wrong usage, 1 for a failed write, 0 for success.
    return 2;
}
