// What the game leaves on the LCD picture, pixel by pixel: cells with their
// bevel, erased cells, the new game's well, the preview, the score and the
// game-over band.

#include "GameTestSupport.h"

namespace
{
// The bounding box of the pixels in `area` that differ from `ground`.
juce::Rectangle<int> inkBounds (juce::Rectangle<int> area, juce::Colour ground)
{
    // The first pixel that differs from `ground` seeds the box and each later one widens it, so
    // pixels at (3, 4) and (5, 2) give (3, 2, 3, 3); if every pixel matches, the default empty
    // rectangle comes back.
    juce::Rectangle<int> ink;
    bool any = false;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (lcdPixel (x, y) == argbOf (ground))
                continue;
            const juce::Rectangle<int> pixel (x, y, 1, 1);
            ink = any ? ink.getUnion (pixel) : pixel;
            any = true;
        }
    }
    return ink;
}

// Counts exact ARGB matches, so a pixel that differs from `argb` in any channel, alpha included,
// is not counted.
int countPixels (juce::Rectangle<int> area, juce::uint32 argb)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += lcdPixel (x, y) == argb ? 1 : 0;
    return count;
}
} // namespace

TEST_F (GameTest, Rgb565KeepsTheLcdColours)
{
    // 0x084438 packs as red 0x08 >> 3 = 1, green 0x44 >> 2 = 17, blue 0x38 >> 3 = 7, and (1 << 11)
    // | (17 << 5) | 7 = 0x0A27.
    EXPECT_EQ (toRgb565 (0x084438), 0x0A27);
    EXPECT_EQ (toRgb565 (0xF8FCF8), 0xFFFF);
    EXPECT_EQ (argbOf (fromRgb565 (0x0A27)), argbOf (LcdBackground));
    EXPECT_EQ (argbOf (fromRgb565 (0xFFFF)), argbOf (LcdWhite));

    const int32_t expected565[] = { 0x079E, 0x001E, 0xF500, 0xF780, 0x0780, 0xA01E, 0xF000 };
    for (int block = 0; block < NumTetrisBlocks; ++block)
    {
        const auto colour = static_cast<uint32_t> (TetrisBlocks[block].colour);
        EXPECT_EQ (toRgb565 (colour), expected565[block]) << "piece " << block;
        // The round trip back to ARGB must give each piece colour exactly, so no piece colour may
        // change when stored in the 16-bit form.
        EXPECT_EQ (fromRgb565 (toRgb565 (colour)).getARGB(), 0xFF000000u | colour) << "piece " << block;
    }
}

TEST_F (GameTest, ACellHasItsColourWithABevel)
{
    const int32_t colour = toRgb565 (0xA000F0);
    Tetris.SetBlockPixel (3, 4, colour);

    const auto fill = argbOf (fromRgb565 (colour));
    const auto white = argbOf (LcdWhite), shade = argbOf (BevelShade);
    for (int y = 0; y < CellSize; ++y)
    {
        for (int x = 0; x < CellSize; ++x)
        {
            juce::uint32 expected = fill;
            // Shade is tested before white, so the top-right and bottom-left corner pixels are
            // shade rather than white.
            if (y == CellSize - 1 || x == CellSize - 1)
                expected = shade; // bottom and right, and so the top-right and bottom-left corners
            else if (y == 0 || x == 0)
                expected = white;
            // Cell (3, 4) starts at pixel (36, 48) because each cell is CellSize = 12 pixels
            // square.
            ASSERT_EQ (lcdPixel (36 + x, 48 + y), expected) << "pixel " << x << ", " << y << " of the cell";
        }
    }

    // Nothing outside the cell.
    EXPECT_EQ (inkBounds ({ 0, 0, LcdWidth, LcdHeight }, juce::Colours::transparentBlack),
               juce::Rectangle<int> (36, 48, 12, 12));
}

TEST_F (GameTest, TheBackgroundColourDrawsAPlainCell)
{
    Tetris.SetBlockPixel (2, 2, toRgb565 (0xF0F000));
    // 0x0A27 is the background's 16-bit form, and a cell in that colour has no bevel, so all 144
    // pixels of the earlier yellow cell become background.
    Tetris.SetBlockPixel (2, 2, 0x0A27);
    EXPECT_EQ (countPixels ({ 24, 24, 12, 12 }, argbOf (LcdBackground)), 144);
}

TEST_F (GameTest, AMoveErasesTheOldCellsWholly)
{
    startGame();
    placeFallingBlock (3, 5, 5, 0); // the square in cells 5..6, 5..6
    // After one step down, row 5 must be background throughout, and rows 6 and 7 must show the
    // square's bevel corner and colour.
    Tetris.MoveBlock (true);

    for (int x : { 5, 6 })
    {
        EXPECT_EQ (countPixels ({ x * CellSize, 5 * CellSize, CellSize, CellSize }, argbOf (LcdBackground)), 144);
        for (int y : { 6, 7 })
        {
            EXPECT_EQ (lcdPixel (x * CellSize, y * CellSize), argbOf (LcdWhite));
            EXPECT_EQ (lcdPixel (x * CellSize + 6, y * CellSize + 6), argbOf (fromRgb565 (toRgb565 (0xF0F000))));
        }
    }
}

TEST_F (GameTest, CellsAboveTheLcdAreClipped)
{
    startGame();
    const auto before = LCD->createCopy();
    placeFallingBlock (0, 7, -1, 1); // upright: rows -1 to 2
    // The upright piece covers rows -1 to 2, and only rows 0 to 2 reach the picture.
    EXPECT_EQ (drawnCells(), cellsFromPicture ({ "X", "X", "X" }, 7, 0));
    Tetris.SetBlockPixel (3, -1, toRgb565 (0xF00000));
    for (int x = 0; x < LcdWidth; ++x)
        EXPECT_EQ (lcdPixel (x, 0) == before.getPixelAt (x, 0).getARGB(), x < 84 || x >= 96) << "x " << x;
}

TEST_F (GameTest, ANewGameShowsTheWellThePreviewAndTheScore)
{
    startGame();
    const auto white = argbOf (LcdWhite);
    const auto ground = argbOf (LcdBackground);

    // Columns 0 and 15 are the walls, at pixels 0 and 180, and row 19 at pixel 228 is the floor;
    // the well between them must still be empty, with no piece drawn yet.
    EXPECT_EQ (countPixels ({ 0, 0, 12, 240 }, white), 12 * 240);      // left wall
    EXPECT_EQ (countPixels ({ 180, 0, 12, 240 }, white), 12 * 240);    // right wall
    EXPECT_EQ (countPixels ({ 12, 228, 168, 12 }, white), 168 * 12);   // floor
    EXPECT_EQ (countPixels ({ 12, 0, 168, 228 }, ground), 168 * 228);  // the empty well
    EXPECT_EQ (countPixels ({ 192, 96, 128, 144 }, ground), 128 * 144); // below the score

    EXPECT_FALSE (inkBounds ({ 192, 0, 128, 48 }, LcdBackground).isEmpty());  // preview
    EXPECT_FALSE (inkBounds ({ 192, 48, 128, 48 }, LcdBackground).isEmpty()); // score
}

TEST_F (GameTest, ThePreviewShowsTheNextPieceFromX216Y12)
{
    for (int block = 0; block < NumTetrisBlocks; ++block)
    {
        SCOPED_TRACE ("piece " + std::to_string (block));
        // Filling the whole picture with red shows which pixels DrawNextBlock writes: any pixel it
        // leaves alone stays red.
        fillLcdRect (0, 0, LcdWidth, LcdHeight, juce::Colours::red); // the area is cleared first
        Tetris.nextBlock = block;
        Tetris.DrawNextBlock();

        std::vector<std::string> picture;
        if (TetrisBlocks[block].rows == 2)
            picture.push_back (juce::String (TetrisBlocks[block].row0).replaceCharacters ("10", "X.").toStdString());
        else
            picture.push_back ("");
        picture.push_back (juce::String (TetrisBlocks[block].row1).replaceCharacters ("10", "X.").toStdString());
        // Cell (18, 1) is pixel (216, 12), where the preview places the piece's top-left corner.
        const auto expected = cellsFromPicture (picture, 18, 1);

        for (int x = 16; x < 27; ++x)
        {
            for (int y = 0; y < 4; ++y)
            {
                const auto middle = lcdPixel (x * CellSize + 6, y * CellSize + 6);
                if (expected.count ({ x, y }) != 0)
                {
                    EXPECT_EQ (middle, argbOf (fromRgb565 (toRgb565 (static_cast<uint32_t> (TetrisBlocks[block].colour)))));
                    EXPECT_EQ (lcdPixel (x * CellSize, y * CellSize), argbOf (LcdWhite));
                    EXPECT_EQ (lcdPixel (x * CellSize + 11, y * CellSize + 11), argbOf (BevelShade));
                }
                else if (x >= 16 && y < 4)
                {
                    const auto inPreview = x * CellSize >= 192 && y * CellSize < 48;
                    EXPECT_EQ (middle, inPreview ? argbOf (LcdBackground) : argbOf (juce::Colours::red)) << x << ", " << y;
                }
            }
        }

        EXPECT_EQ (inkBounds ({ 192, 0, 128, 48 }, LcdBackground),
                   juce::Rectangle<int> (216, TetrisBlocks[block].rows == 2 ? 12 : 24, TetrisBlocks[block].cols * 12,
                                         TetrisBlocks[block].rows == 2 ? 24 : 12));
        // Pixels just left of the preview (x 191) and just below it (y 48) stay red, so the
        // clearing stays inside 192..319 by 0..47.
        EXPECT_EQ (lcdPixel (191, 10), argbOf (juce::Colours::red));
        EXPECT_EQ (lcdPixel (200, 48), argbOf (juce::Colours::red));
    }
}

TEST_F (GameTest, TheScoreIsWhiteTextWithItsBaselineAt86)
{
    fillLcdRect (0, 0, LcdWidth, LcdHeight, juce::Colours::red);
    Tetris.score = 1200;
    Tetris.UpdateScore();
    const auto wide = inkBounds ({ 192, 48, 128, 48 }, LcdBackground);

    EXPECT_EQ (LCD_TextFont, 16);
    EXPECT_EQ (argbOf (LCD_TextColor), argbOf (LcdWhite));
    EXPECT_GE (wide.getX(), 216);
    EXPECT_LE (wide.getX(), 218);
    EXPECT_GE (wide.getY(), 72);
    // The ink's bottom row must be 85 or 86, which is the baseline.
    EXPECT_GE (wide.getBottom() - 1, 85); // no descenders in "Score: 1200": the ink ends at the baseline
    EXPECT_LE (wide.getBottom() - 1, 86);
    EXPECT_GT (countPixels (wide, argbOf (LcdWhite)), 20);
    // These pixels lie just left of and just above the score area and stay red, so the score's
    // clearing stays inside it.
    EXPECT_EQ (lcdPixel (191, 60), argbOf (juce::Colours::red));
    EXPECT_EQ (lcdPixel (200, 47), argbOf (juce::Colours::red));

    // A shorter score replaces the longer one whole.
    Tetris.score = 40;
    Tetris.UpdateScore();
    const auto narrow = inkBounds ({ 192, 48, 128, 48 }, LcdBackground);
    // The shorter text starts at the same x and ends further left, so none of the wider text's
    // digits remain on the background.
    EXPECT_EQ (narrow.getX(), wide.getX());
    EXPECT_LT (narrow.getRight(), wide.getRight());
}

TEST_F (GameTest, GameOverShowsTwoTextsOnABlackBand)
{
    startGame();
    CellSet tower;
    for (int x = 7; x <= 10; ++x)
        for (int y = 1; y <= 18; ++y)
            tower.insert ({ x, y });
    // Columns 7 to 10 are filled from row 1 to the floor, so within 26 frames the game must stop.
    lockCells (tower);
    const auto before = LCD->createCopy();

    frames (26);
    ASSERT_FALSE (Tetris.running);

    const auto black = argbOf (juce::Colours::black);
    const auto red = 0xFFF80000u, white = argbOf (LcdWhite);
    const juce::Rectangle<int> band (0, 16, LcdWidth, 48);

    // Outside the band the board is as it was.
    for (int y = 0; y < LcdHeight; ++y)
    {
        if (band.contains (0, y))
            continue;
        for (int x = 0; x < LcdWidth; ++x)
            ASSERT_EQ (lcdPixel (x, y), before.getPixelAt (x, y).getARGB()) << x << ", " << y;
    }

    // Inside: black, red text, and the white text peeking out 2 pixels up and left.
    const auto redText = inkBounds (band, juce::Colours::black);
    EXPECT_GE (redText.getX(), 80);
    EXPECT_LE (redText.getX(), 84);
    EXPECT_GE (redText.getY(), 18);
    EXPECT_LE (redText.getBottom(), 64);
    EXPECT_GT (countPixels (band, red), 200);
    EXPECT_GT (countPixels (band, white), 20);
    // More than LcdWidth * 2 - 1 black pixels means every pixel of the band's top two rows is
    // black.
    EXPECT_GT (countPixels ({ 0, 16, LcdWidth, 2 }, black), LcdWidth * 2 - 1);
    EXPECT_EQ (countPixels ({ 0, 16, 78, 48 }, black), 78 * 48); // left of the texts

    // The white text's ink lies 2 pixels up and left of the red text's.
    juce::Rectangle<int> whiteInk, redInk;
    // Both boxes start empty, and the first matching pixel replaces each one before later pixels
    // widen it.
    for (int y = 16; y < 64; ++y)
    {
        for (int x = 0; x < LcdWidth; ++x)
        {
            const juce::Rectangle<int> pixel (x, y, 1, 1);
            if (lcdPixel (x, y) == white)
                whiteInk = whiteInk.isEmpty() ? pixel : whiteInk.getUnion (pixel);
            if (lcdPixel (x, y) == red)
                redInk = redInk.isEmpty() ? pixel : redInk.getUnion (pixel);
        }
    }
    EXPECT_NEAR (redInk.getX() - whiteInk.getX(), 2, 1);
    EXPECT_NEAR (redInk.getY() - whiteInk.getY(), 2, 1);
    EXPECT_EQ (argbOf (LCD_TextColor), red);
}

TEST_F (GameTest, WithoutAPictureNothingIsDrawnAndTheGameStillRuns)
{
    // With LCD null, every frame, move, turn and drawing call below must return without drawing;
    // the test passes only if they all return.
    delete LCD;
    LCD = nullptr;
    startGame();
    frames (200);
    Tetris.JoystickLR (1);
    Tetris.Rotate();
    frames (200);
    // A blockY above 0 shows that pieces still fell during the 400 frames.
    EXPECT_GT (Tetris.blockY, 0);
    printAt ("nothing", 0, 0);
    fillLcdRect (0, 0, 10, 10, juce::Colours::red);
}
