/*
 * Shows the simulated LCD picture in this view, enlarged with sharp pixels, and drives the game
 * from it. The constructor creates the global picture and fills it with the splash image; the
 * destructor stops the game and deletes the picture. Each timer tick runs one game frame, then
 * asks for a repaint only if lcdChangeCount moved since the last request. Paint rebuilds the
 * scaled copy only after a resize or a change. Keys go straight to the global Tetris object.
 */
#include "LCD_Simulator.h"

#include "BMP_Tetris.h"
#include "CTetris.h"
#include "LcdSurface.h"

#include <cstring>
#include <vector>

LCD_Simulator::LCD_Simulator()
{
    setSize (640, 480);

    jassert (LCD == nullptr); // one view at a time
    delete LCD;
    LCD = new juce::Image (juce::Image::ARGB, LcdWidth, LcdHeight, true);
    Tetris.running = false;

    {
        // The splash data is read as three bytes per pixel (red, green, blue), row by row, so it
        // must hold LcdWidth × LcdHeight × 3 bytes.
        const auto& splash = BMP_Tetris();
        const juce::Image::BitmapData pixels (*LCD, juce::Image::BitmapData::writeOnly);
        size_t i = 0;

        for (int y = 0; y < LcdHeight; ++y)
        {
            for (int x = 0; x < LcdWidth; ++x, i += 3)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                pixel->setARGB (0xFF, splash[i], splash[i + 1], splash[i + 2]);
            }
        }
    }
    // The splash counts as one change. Marking it as already requested keeps the first tick from
    // repainting, while paint still scales it because scaledChangeCount lags behind.
    ++lcdChangeCount;
    repaintedChangeCount = lcdChangeCount;

    setWantsKeyboardFocus (true);
    addKeyListener (this);
    setFramesPerSecond (30);
}

LCD_Simulator::~LCD_Simulator()
{
    Tetris.running = false;
    delete LCD;
    LCD = nullptr;
}

void LCD_Simulator::paint (juce::Graphics& g)
{
    if (LCD != nullptr)
    {
        // Scales again only after a resize or after a drawing call since the last scale.
        if (scaledPicture.getWidth() != getWidth() || scaledPicture.getHeight() != getHeight()
            || scaledChangeCount != lcdChangeCount)
            rescalePicture();

        g.drawImageAt (scaledPicture, 0, 0);
    }

    // Keys reach the game while its window is the active one; a window the
    // user has moved to is left its focus.
    if (! hasKeyboardFocus (false))
        if (auto* peer = getPeer(); peer != nullptr && peer->isFocused())
            grabKeyboardFocus();
}

// Sharp pixels: each view pixel takes the colour of the LCD pixel under its centre.
void LCD_Simulator::rescalePicture()
{
    const int width = juce::jmax (1, getWidth()), height = juce::jmax (1, getHeight());
    if (scaledPicture.getWidth() != width || scaledPicture.getHeight() != height)
        scaledPicture = juce::Image (juce::Image::RGB, width, height, false);

    const juce::Image::BitmapData source (*LCD, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target (scaledPicture, juce::Image::BitmapData::writeOnly);

    std::vector<int> sourceColumn (static_cast<size_t> (width));
    // Each view column takes the LCD column under its centre. At width 640, columns 0 and 1 map to
    // LCD column 0, and column 2 maps to (5 × 320) / 1280 = 1.
    for (int x = 0; x < width; ++x)
        sourceColumn[static_cast<size_t> (x)] = static_cast<int> ((2 * x + 1) * static_cast<int64_t> (LcdWidth) / (2 * width));

    int lastSourceRow = -1;
    for (int y = 0; y < height; ++y)
    {
        const auto sourceRow = static_cast<int> ((2 * y + 1) * static_cast<int64_t> (LcdHeight) / (2 * height));
        auto* line = target.getLinePointer (y);

        // A row that lands on the same LCD row as the row above is copied from it instead of being
        // sampled again.
        if (sourceRow == lastSourceRow)
        {
            std::memcpy (line, target.getLinePointer (y - 1), static_cast<size_t> (width * target.pixelStride));
            continue;
        }

        const auto* sourceLine = source.getLinePointer (sourceRow);
        for (int x = 0; x < width; ++x)
        {
            const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (sourceLine + sourceColumn[static_cast<size_t> (x)] * source.pixelStride);
            reinterpret_cast<juce::PixelRGB*> (line + x * target.pixelStride)->set (*pixel);
        }
        lastSourceRow = sourceRow;
    }

    scaledChangeCount = lcdChangeCount;
}

void LCD_Simulator::update()
{
    Tetris.FrameStep();
}

void LCD_Simulator::timerCallback()
{
    update();

    // Drawing done by key presses between ticks also moves the counter, so it shows with this
    // tick's repaint.
    if (repaintedChangeCount != lcdChangeCount)
    {
        repaintedChangeCount = lcdChangeCount;
        repaint();
    }
}

bool LCD_Simulator::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys with modifiers are swallowed without any action.
    if (key.getModifiers().isAnyModifierKeyDown())
        return true;

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey)
        Tetris.JoystickLR (-1);
    else if (code == juce::KeyPress::rightKey)
        Tetris.JoystickLR (1);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::spaceKey)
    {
        // Up or Space while no game runs starts one. GameStart leaves running for the caller to
        // set.
        if (Tetris.running)
            Tetris.Rotate();
        else
        {
            Tetris.GameStart();
            Tetris.running = true;
        }
    }
    else if (code == juce::KeyPress::downKey)
        Tetris.SoftDrop();

    return true;
}
