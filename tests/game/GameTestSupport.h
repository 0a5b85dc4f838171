#pragma once

// Shared by the game tests: a fresh game and LCD for each test, a printed
// seed for the bag, helpers to read cells back from the picture, and for the
// window tests the message loop and the splash check.

#include "../MessageLoop.h"
#include "BMP_Tetris.h"
#include "CTetris.h"
#include "LcdSurface.h"

#if ! OSTRILON_TEST_SEAMS
 #error "The game tests need OSTRILON_TEST_SEAMS for a seeded bag"
#endif

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using Cell = std::pair<int, int>; // board column, row
using CellSet = std::set<Cell>;

// A small picture of cells, one string per row from the top, 'X' for a cell,
// placed with its top-left corner at (x, y).
inline CellSet cellsFromPicture (const std::vector<std::string>& rows, int x, int y)
{
    CellSet cells;
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t column = 0; column < rows[row].size(); ++column)
            if (rows[row][column] == 'X')
                cells.insert ({ x + static_cast<int> (column), y + static_cast<int> (row) });
    return cells;
}

inline juce::uint32 lcdPixel (int x, int y)
{
    return LCD->getPixelAt (x, y).getARGB();
}

inline juce::uint32 argbOf (juce::Colour colour) { return colour.getARGB(); }

// Whether the LCD shows the splash picture, pixel for pixel.
inline bool lcdShowsSplash()
{
    const auto& splash = BMP_Tetris();
    for (int y = 0; y < LcdHeight; ++y)
    {
        for (int x = 0; x < LcdWidth; ++x)
        {
            const auto i = static_cast<size_t> ((y * LcdWidth + x) * 3);
            if (LCD->getPixelAt (x, y).getARGB() != juce::Colour (splash[i], splash[i + 1], splash[i + 2]).getARGB())
                return false;
        }
    }
    return true;
}

using messageloop::pump;

// The cells of the board area (x 0..15, y 0..19) whose middle pixel is not the background.
inline CellSet drawnCells (int firstColumn = 1, int lastColumn = 14, int firstRow = 0, int lastRow = 18)
{
    CellSet cells;
    for (int x = firstColumn; x <= lastColumn; ++x)
        for (int y = firstRow; y <= lastRow; ++y)
            if (lcdPixel (x * CellSize + 6, y * CellSize + 6) != argbOf (LcdBackground))
                cells.insert ({ x, y });
    return cells;
}

class GameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seed = static_cast<uint32_t> (std::random_device {}());
        std::cout << "[ seed     ] " << seed << std::endl;
        auto generator = std::make_shared<std::mt19937> (seed);
        tetris::testseams::setSeedSource ([generator] { return static_cast<uint32_t> ((*generator)()); });

        Tetris = CTetris();
        LCD = new juce::Image (juce::Image::ARGB, LcdWidth, LcdHeight, true);
    }

    void TearDown() override
    {
        delete LCD;
        LCD = nullptr;
        tetris::testseams::setSeedSource (nullptr);
        Tetris = CTetris();
    }

    static void startGame()
    {
        Tetris.GameStart();
        Tetris.running = true;
    }

    static void frames (int count)
    {
        for (int i = 0; i < count; ++i)
            Tetris.FrameStep();
    }

    // Puts `block` at (x, y, rotation) as if it had fallen there, drawn.
    static void placeFallingBlock (int block, int x, int y, int rotation)
    {
        Tetris.currentBlock = block;
        Tetris.blockX = Tetris.drawnX = x;
        Tetris.blockY = Tetris.drawnY = y;
        Tetris.blockRotation = Tetris.drawnRotation = rotation;
        Tetris.landed = false;
        Tetris.MoveBlock (false);
    }

    // Fills and draws the given cells as locked cells of one colour.
    static void lockCells (const CellSet& cells, int32_t colour565 = toRgb565 (0x808080))
    {
        for (const auto& [x, y] : cells)
        {
            Tetris.board[x][y] = { true, colour565 };
            Tetris.SetBlockPixel (x, y, colour565);
        }
    }

    static CellSet occupiedWellCells()
    {
        CellSet cells;
        for (int x = 1; x <= 14; ++x)
            for (int y = 0; y <= 18; ++y)
                if (Tetris.board[x][y].occupied)
                    cells.insert ({ x, y });
        return cells;
    }

    // Frames until the falling piece has landed (at most `limit`).
    static int framesUntilLanded (int limit = 2000)
    {
        for (int i = 1; i <= limit; ++i)
        {
            Tetris.FrameStep();
            if (Tetris.landed)
                return i;
        }
        return -1;
    }

    uint32_t seed = 0;
};
