#include "LCD_Simulator.h"

#include "BMP_Tetris.h"
#include "CTetris.h"
#include "LcdSurface.h"

LCD_Simulator::LCD_Simulator()
{
    setSize (640, 480);

    jassert (LCD == nullptr); // one view at a time
    delete LCD;
    LCD = new juce::Image (juce::Image::ARGB, LcdWidth, LcdHeight, true);
    Tetris.running = false;

    {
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
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    // The picture as a fill over every pixel of the view: an opaque view must
    // cover all of them, and drawing it as an image leaves the last column
    // and row partly covered.
    if (LCD != nullptr)
    {
        g.setFillType (juce::FillType (*LCD, juce::AffineTransform::scale (static_cast<float> (getWidth()) / LcdWidth,
                                                                           static_cast<float> (getHeight()) / LcdHeight)));
        g.fillRect (getLocalBounds());
    }

    // Keys reach the game while its window is the active one; a window the
    // user has moved to is left its focus.
    if (! hasKeyboardFocus (false))
        if (auto* peer = getPeer(); peer != nullptr && peer->isFocused())
            grabKeyboardFocus();
}

void LCD_Simulator::update()
{
    Tetris.FrameStep();
}

bool LCD_Simulator::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return true;

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey)
        Tetris.JoystickLR (-1);
    else if (code == juce::KeyPress::rightKey)
        Tetris.JoystickLR (1);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::spaceKey)
    {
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
