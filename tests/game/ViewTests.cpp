// The LCD view in-process: the picture it owns and opens with, its keys,
// its frame step and how it paints the picture.

#include "BMP_Tetris.h"
#include "GameTestSupport.h"
#include "LCD_Simulator.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

// Gives each test fresh game state and a fresh view. The view is built after the reset because
// constructing it stops any game and puts the splash on the LCD picture.
class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tetris = CTetris();
        view = std::make_unique<LCD_Simulator>();
    }

    // The view goes first, since its end stops the game and takes the LCD picture with it. The
    // game state is then reset so the next test starts clean.
    void TearDown() override
    {
        view.reset();
        Tetris = CTetris();
    }

    // Sends a key straight to the view's keyPressed, with the view as the origin, and returns
    // whether the view counted it as used. modifiers is a mask of ModifierKeys flags, 0 for none.
    bool press (int keyCode, int modifiers = 0)
    {
        return view->keyPressed (KeyPress (keyCode, ModifierKeys (modifiers), 0), view.get());
    }

    // Compares over a's size, so b must be at least as large; every picture compared here is the
    // 320 by 240 LCD.
    static bool samePicture (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    std::unique_ptr<LCD_Simulator> view;
};
} // namespace

TEST (SplashPicture, IsTheArtworkOnTheLcdGround)
{
    const auto& splash = BMP_Tetris();
    // Three bytes per pixel, red, green and blue, row after row: 320 × 240 × 3 = 230400.
    ASSERT_EQ (splash.size(), 230400u);

    // The corners show the ground; the artwork puts something else in between.
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 319, 0 }, { 0, 239 }, { 319, 239 } })
    {
        // Byte offset of pixel (x, y). For the bottom-right corner this is (239 × 320 + 319) × 3 =
        // 230397, the first byte of the last pixel.
        const auto i = static_cast<size_t> ((y * LcdWidth + x) * 3);
        EXPECT_EQ (juce::Colour (splash[i], splash[i + 1], splash[i + 2]).getARGB(), LcdBackground.getARGB());
    }

    // Counts pixels that differ from the ground colour; more than 1000 shows the artwork is really
    // there.
    int notGround = 0;
    for (size_t i = 0; i < splash.size(); i += 3)
        notGround += juce::Colour (splash[i], splash[i + 1], splash[i + 2]) != LcdBackground ? 1 : 0;
    EXPECT_GT (notGround, 1000);
}

TEST_F (ViewTest, OwnsTheLcdAndOpensOnTheSplash)
{
    ASSERT_NE (LCD, nullptr);
    // The LCD picture is 320 by 240 and the view shows it at twice that size in each direction.
    EXPECT_EQ (LCD->getWidth(), 320);
    EXPECT_EQ (LCD->getHeight(), 240);
    EXPECT_EQ (LCD->getFormat(), juce::Image::ARGB);
    EXPECT_TRUE (lcdShowsSplash());
    EXPECT_EQ (view->getWidth(), 640);
    EXPECT_EQ (view->getHeight(), 480);
    EXPECT_TRUE (view->isOpaque());
    EXPECT_TRUE (view->getWantsKeyboardFocus());

    // A new view stops a game that still ran; its end takes the picture with it.
    Tetris.running = true;
    view.reset();
    view = std::make_unique<LCD_Simulator>();
    EXPECT_FALSE (Tetris.running);
    EXPECT_TRUE (lcdShowsSplash());

    // Up starts a game from the splash. Ending the view must then both stop the game and release
    // the picture, leaving LCD null.
    press (KeyPress::upKey);
    ASSERT_TRUE (Tetris.running);
    view.reset();
    EXPECT_EQ (LCD, nullptr);
    EXPECT_FALSE (Tetris.running);
}

TEST_F (ViewTest, BeforeAGameOnlyUpAndSpaceDoAnything)
{
    const auto splash = LCD->createCopy();
    for (int key : { (int) KeyPress::leftKey, (int) KeyPress::rightKey, (int) KeyPress::downKey, (int) KeyPress::escapeKey,
                     (int) KeyPress::returnKey, (int) 'a', (int) KeyPress::F1Key })
    {
        EXPECT_TRUE (press (key)) << "every key counts as used: " << key;
        EXPECT_FALSE (Tetris.running);
    }
    // Before any game, an update must draw no frame, so the picture still matches the copy taken
    // before the keys.
    view->update();
    EXPECT_TRUE (samePicture (*LCD, splash));
    EXPECT_EQ (Tetris.blockX, 0);
    EXPECT_EQ (Tetris.delay, 0);

    for (int key : { (int) KeyPress::upKey, (int) KeyPress::spaceKey })
    {
        // Each starting key gets a fresh view, so the second key starts from the splash rather
        // than from the game the first one began.
        view.reset();
        view = std::make_unique<LCD_Simulator>();
        EXPECT_TRUE (press (key));
        EXPECT_TRUE (Tetris.running);
        EXPECT_EQ (Tetris.blockY, SpawnY);
        EXPECT_EQ (LCD->getPixelAt (0, 0).getARGB(), LcdWhite.getARGB()); // the new game's wall
        EXPECT_EQ (LCD->getPixelAt (100, 100).getARGB(), LcdBackground.getARGB());
    }
}

TEST_F (ViewTest, KeysWithAModifierDoNothing)
{
    // Each modifier is tried alone with each of the five game keys, twenty presses in all.
    const int modifiers[] = { ModifierKeys::shiftModifier, ModifierKeys::ctrlModifier, ModifierKeys::altModifier,
                              ModifierKeys::commandModifier };
    const int keys[] = { KeyPress::upKey, KeyPress::spaceKey, KeyPress::leftKey, KeyPress::rightKey, KeyPress::downKey };

    // Not even a game starts.
    for (int modifier : modifiers)
        for (int key : keys)
            EXPECT_TRUE (press (key, modifier));
    EXPECT_FALSE (Tetris.running);

    // Nor does a running game move.
    press (KeyPress::spaceKey);
    view->update();
    // Piece 5 turns four ways, so a turn slipping through would show in blockRotation.
    Tetris.currentBlock = 5;
    // The whole game state is copied so that every press can be checked against it.
    const CTetris before = Tetris;
    for (int modifier : modifiers)
    {
        for (int key : keys)
        {
            EXPECT_TRUE (press (key, modifier));
            EXPECT_EQ (Tetris.blockX, before.blockX);
            EXPECT_EQ (Tetris.blockRotation, before.blockRotation);
            EXPECT_EQ (Tetris.delay, before.delay);
            // redrawPending staying false shows the press did not even ask for a new frame.
            EXPECT_FALSE (Tetris.redrawPending);
        }
    }
}

TEST_F (ViewTest, ArrowsAndSpacePlayTheRunningGame)
{
    // Up starts the game; once the game runs, Up turns the piece, as the later press shows.
    press (KeyPress::upKey);
    Tetris.currentBlock = 5; // the T piece turns four ways

    press (KeyPress::leftKey);
    // Left and then two rights go SpawnX − 1, SpawnX, SpawnX + 1.
    EXPECT_EQ (Tetris.blockX, SpawnX - 1);
    press (KeyPress::rightKey);
    press (KeyPress::rightKey);
    EXPECT_EQ (Tetris.blockX, SpawnX + 1);
    press (KeyPress::upKey);
    // Up and space each turn the piece one step: 0 to 1, then 1 to 2.
    EXPECT_EQ (Tetris.blockRotation, 1);
    press (KeyPress::spaceKey);
    EXPECT_EQ (Tetris.blockRotation, 2);
    press (KeyPress::downKey);
    // Down shortens the fall delay to SoftDropDelay instead of moving the piece at once.
    EXPECT_EQ (Tetris.delay, SoftDropDelay);
    EXPECT_TRUE (Tetris.running);

    // Each update is one frame.
    const int before = Tetris.frameCounter;
    view->update();
    EXPECT_EQ (Tetris.frameCounter, before + 1);
}

TEST_F (ViewTest, PaintStretchesTheLcdOverTheViewWithSharpPixels)
{
    press (KeyPress::spaceKey);
    // Sixty frames put a piece on the board, so the picture has edges worth checking.
    for (int i = 0; i < 60; ++i)
        view->update();

    struct Size { int width, height; };
    // Exact multiples of 320 by 240 sit next to uneven sizes such as 1021 by 767, where each LCD
    // pixel covers a fractional number of screen pixels.
    for (const auto& size : { Size { 640, 480 }, Size { 1280, 960 }, Size { 800, 600 }, Size { 700, 500 }, Size { 1021, 767 } })
    {
        SCOPED_TRACE (std::to_string (size.width) + "x" + std::to_string (size.height));
        view->setSize (size.width, size.height);
        const auto shot = view->createComponentSnapshot (view->getLocalBounds());
        ASSERT_EQ (shot.getWidth(), size.width);

        // Samples every 7th row and 5th column. Each sample's LCD pixel is found by integer
        // scaling: at 800 wide, x = 5 maps to 5 × 320 / 800 = 2.
        for (int y = 0; y < size.height; y += 7)
        {
            for (int x = 0; x < size.width; x += 5)
            {
                // Every pixel is one of the LCD pixels it covers, never a blend.
                const int sx = x * LcdWidth / size.width, sy = y * LcdHeight / size.height;
                const auto colour = shot.getPixelAt (x, y).getARGB();
                bool matches = false;
                // Any of the nine neighbours may match, which allows the renderer to round
                // differently from sx, sy; a blended colour would match none of them.
                for (int dy = -1; dy <= 1 && ! matches; ++dy)
                    for (int dx = -1; dx <= 1 && ! matches; ++dx)
                        matches = LCD->getPixelAt (juce::jlimit (0, LcdWidth - 1, sx + dx), juce::jlimit (0, LcdHeight - 1, sy + dy)).getARGB() == colour;
                ASSERT_TRUE (matches) << "pixel " << x << ", " << y;
            }
        }

        // At whole multiples each LCD pixel is an exact square.
        if (size.width % LcdWidth == 0)
        {
            // At 1280 wide the scale is 4, so screen pixel (x, y) must equal LCD pixel (x / 4, y /
            // 4) exactly.
            const int scale = size.width / LcdWidth;
            for (int y = 0; y < size.height; y += 3)
                for (int x = 0; x < size.width; x += 3)
                    ASSERT_EQ (shot.getPixelAt (x, y), LCD->getPixelAt (x / scale, y / scale)) << x << ", " << y;
        }
    }
}

TEST_F (ViewTest, PaintFollowsEveryChangeOfThePicture)
{
    // Compares every second pixel of a fresh snapshot with the LCD pixel it maps to by integer
    // scaling, with no tolerance. This holds only at whole multiples, such as the 640 by 480 and
    // 960 by 720 used here.
    const auto showsLcd = [this]
    {
        const auto shot = view->createComponentSnapshot (view->getLocalBounds());
        for (int y = 0; y < shot.getHeight(); y += 2)
            for (int x = 0; x < shot.getWidth(); x += 2)
                if (shot.getPixelAt (x, y) != LCD->getPixelAt (x * LcdWidth / shot.getWidth(), y * LcdHeight / shot.getHeight()))
                    return false;
        return true;
    };

    EXPECT_TRUE (showsLcd()); // the splash

    press (KeyPress::spaceKey);
    EXPECT_TRUE (showsLcd()); // the new game

    for (int i = 0; i < 25; ++i)
        view->update();
    EXPECT_TRUE (showsLcd()); // the first piece in row 0

    press (KeyPress::leftKey);
    view->update();
    EXPECT_TRUE (showsLcd()); // moved

    // A resize must repaint at the new scale of 3 without any game step.
    view->setSize (960, 720);
    EXPECT_TRUE (showsLcd());
}
