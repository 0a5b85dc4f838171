// The game played frame by frame on an off-screen LCD: piece shapes and
// rotations, walls and floor, timing, clears and scores, compaction, game
// over and the bag.

#include "GameTestSupport.h"

#include <algorithm>
#include <map>

namespace
{
struct Shape
{
    int block;
    int rotation;
    std::vector<std::string> picture; // top-left corner at the piece's (x, y)
};

// Every rotation of every piece, drawn by hand as quarter turns clockwise.
const std::vector<Shape> shapes = {
    { 0, 0, { "....", "XXXX" } },
    { 0, 1, { "X", "X", "X", "X" } },
    { 1, 0, { "X..", "XXX" } },
    { 1, 1, { "XX", "X.", "X." } },
    { 1, 2, { "XXX", "..X" } },
    { 1, 3, { ".X", ".X", "XX" } },
    { 2, 0, { "..X", "XXX" } },
    { 2, 1, { "X.", "X.", "XX" } },
    { 2, 2, { "XXX", "X.." } },
    { 2, 3, { "XX", ".X", ".X" } },
    { 3, 0, { "XX", "XX" } },
    { 4, 0, { ".XX", "XX." } },
    { 4, 1, { "X.", "XX", ".X" } },
    { 5, 0, { ".X.", "XXX" } },
    { 5, 1, { "X.", "XX", "X." } },
    { 5, 2, { "XXX", ".X." } },
    { 5, 3, { ".X", "XX", ".X" } },
    { 6, 0, { "XX.", ".XX" } },
    { 6, 1, { ".X", "XX", "X." } },
};

const Shape& shapeOf (int block, int rotation)
{
    for (const auto& shape : shapes)
        if (shape.block == block && shape.rotation == rotation)
            return shape;
    throw std::logic_error ("no such shape");
}

std::string describe (const Shape& shape)
{
    return "piece " + std::to_string (shape.block) + " rotation " + std::to_string (shape.rotation);
}

int minX (const CellSet& cells) { return std::min_element (cells.begin(), cells.end())->first; }
int maxX (const CellSet& cells) { return std::max_element (cells.begin(), cells.end())->first; }
int maxY (const CellSet& cells)
{
    int result = -1;
    for (const auto& cell : cells)
        result = std::max (result, cell.second);
    return result;
}

// No fall step for a long while, so moves and turns can be watched alone.
void holdFalling()
{
    Tetris.frameCounter = 0;
    Tetris.delay = 100000;
}
} // namespace

//==============================================================================
TEST_F (GameTest, EveryRotationOfEveryPieceHasItsCells)
{
    EXPECT_EQ (shapes.size(), 19u); // 2 + 4 + 4 + 1 + 2 + 4 + 2 rotations

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (describe (shape));
        startGame();
        placeFallingBlock (shape.block, 5, 5, shape.rotation);
        const auto expected = cellsFromPicture (shape.picture, 5, 5);

        EXPECT_EQ (drawnCells(), expected);
        EXPECT_FALSE (Tetris.landed);

        // The collision test sees the same cells and no others in the piece's box.
        Tetris.GameStart();
        for (int x = 5; x < 9; ++x)
        {
            for (int y = 5; y < 9; ++y)
            {
                Tetris.board[x][y].occupied = true;
                EXPECT_EQ (Tetris.Collides (shape.block, 5, 5, shape.rotation), expected.count ({ x, y }) == 1)
                    << "cell " << x << ", " << y;
                Tetris.board[x][y].occupied = false;
            }
        }
    }
}

TEST_F (GameTest, RotateTurnsThroughEveryRotationAndWraps)
{
    for (int block = 0; block < NumTetrisBlocks; ++block)
    {
        SCOPED_TRACE ("piece " + std::to_string (block));
        startGame();
        placeFallingBlock (block, 5, 5, 0);
        holdFalling();

        const int maxRotation = TetrisBlocks[block].maxRotation;
        for (int turn = 1; turn <= maxRotation + 1; ++turn)
        {
            const int expectedRotation = turn % (maxRotation + 1);
            Tetris.Rotate();
            EXPECT_EQ (Tetris.blockRotation, expectedRotation);
            EXPECT_TRUE (Tetris.redrawPending); // the square too: it only asks for a redraw

            Tetris.FrameStep();
            EXPECT_FALSE (Tetris.redrawPending);
            EXPECT_EQ (Tetris.blockY, 5);
            EXPECT_EQ (drawnCells(), cellsFromPicture (shapeOf (block, expectedRotation).picture, 5, 5));
        }
    }
}

TEST_F (GameTest, PiecesStopAtTheWallsAndLandOnTheFloor)
{
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (describe (shape));
        startGame();
        placeFallingBlock (shape.block, 7, 3, shape.rotation);
        holdFalling();

        for (int i = 0; i < 20; ++i)
            Tetris.JoystickLR (-1);
        Tetris.FrameStep();
        EXPECT_EQ (minX (drawnCells()), 1);

        for (int i = 0; i < 20; ++i)
            Tetris.JoystickLR (1);
        Tetris.FrameStep();
        const auto atRightWall = drawnCells();
        EXPECT_EQ (maxX (atRightWall), 14);
        EXPECT_EQ (atRightWall.size(), 4u);

        Tetris.speed = 1;
        Tetris.delay = 1;
        ASSERT_GT (framesUntilLanded(), 0);
        const auto onFloor = drawnCells();
        EXPECT_EQ (maxY (onFloor), 18);
        EXPECT_TRUE (occupiedWellCells().empty()); // not locked before the next frame

        Tetris.FrameStep();
        EXPECT_EQ (occupiedWellCells(), onFloor);
        EXPECT_TRUE (Tetris.running);
    }
}

TEST_F (GameTest, AboveTheBoardTheWellIsFreeAndTheWallsGoOn)
{
    // Piece 6 waits at row -1 with its upper row above the board.
    startGame();
    Tetris.currentBlock = 6;
    for (int i = 0; i < 20; ++i)
        Tetris.JoystickLR (-1);
    EXPECT_EQ (Tetris.blockX, 1); // its upper-left cell stays out of the wall column

    for (int i = 0; i < 20; ++i)
        Tetris.JoystickLR (1);
    EXPECT_EQ (Tetris.blockX, 12);

    // The straight piece turns upright while waiting, reaching from row -1 to row 2.
    startGame();
    Tetris.currentBlock = 0;
    Tetris.Rotate();
    EXPECT_EQ (Tetris.blockRotation, 1);
    Tetris.FrameStep(); // the redraw shows the part on the board
    EXPECT_EQ (drawnCells(), cellsFromPicture ({ "X", "X", "X" }, 7, 0));
    EXPECT_FALSE (Tetris.landed);
}

//==============================================================================
TEST_F (GameTest, FirstPieceFallsAfter25FramesThenEvery25)
{
    startGame();
    const int block = Tetris.currentBlock;
    EXPECT_EQ (Tetris.blockY, -1);

    frames (24);
    EXPECT_EQ (Tetris.blockY, -1);
    EXPECT_TRUE (drawnCells().empty());

    frames (1);
    EXPECT_EQ (Tetris.blockY, 0);
    EXPECT_EQ (drawnCells(), cellsFromPicture (shapeOf (block, 0).picture, 7, 0));

    frames (24);
    EXPECT_EQ (Tetris.blockY, 0);
    frames (1);
    EXPECT_EQ (Tetris.blockY, 1);
    EXPECT_EQ (drawnCells(), cellsFromPicture (shapeOf (block, 0).picture, 7, 1));
}

TEST_F (GameTest, SoftDropShortensTheCurrentStepOnly)
{
    struct Case { int framesBefore; int framesToStep; };
    // Right after a step the drop takes two frames; later the step comes in the next frame.
    for (const auto& c : { Case { 0, 2 }, Case { 1, 1 }, Case { 10, 1 }, Case { 24, 1 } })
    {
        SCOPED_TRACE ("frames before the drop: " + std::to_string (c.framesBefore));
        startGame();
        frames (25); // first step to row 0
        ASSERT_EQ (Tetris.blockY, 0);

        frames (c.framesBefore);
        Tetris.SoftDrop();
        EXPECT_EQ (Tetris.delay, SoftDropDelay);

        frames (c.framesToStep - 1);
        EXPECT_EQ (Tetris.blockY, 0);
        frames (1);
        EXPECT_EQ (Tetris.blockY, 1);

        // The next step waits the full speed again.
        frames (24);
        EXPECT_EQ (Tetris.blockY, 1);
        frames (1);
        EXPECT_EQ (Tetris.blockY, 2);
    }

    Tetris.running = false;
    Tetris.delay = 17;
    Tetris.SoftDrop();
    EXPECT_EQ (Tetris.delay, 17);
}

//==============================================================================
namespace
{
// Rows 18 up to 19 - count full but for column 14, a marker cell at (1, 18 -
// count), and the straight piece upright in column 14 above them, landing
// in rows 15..18.
void prepareClear (int count)
{
    CellSet cells;
    for (int y = 18; y > 18 - count; --y)
        for (int x = 1; x <= 13; ++x)
            cells.insert ({ x, y });
    cells.insert ({ 1, 18 - count });

    const int32_t markerColour = toRgb565 (0xF0A000);
    for (const auto& [x, y] : cells)
    {
        const auto colour = (x == 1 && y == 18 - count) ? markerColour : toRgb565 (0x808080);
        Tetris.board[x][y] = { true, colour };
        Tetris.SetBlockPixel (x, y, colour);
    }
}
} // namespace

TEST_F (GameTest, ClearingOneToFourRowsScoresAndSpeedsUp)
{
    const int expectedScores[] = { 0, 40, 100, 300, 1200 };

    for (int count = 1; count <= 4; ++count)
    {
        SCOPED_TRACE (std::to_string (count) + " rows");
        startGame();
        prepareClear (count);
        placeFallingBlock (0, 14, 14, 1);
        Tetris.frameCounter = 0;
        Tetris.delay = 1;
        ASSERT_GT (framesUntilLanded(), 0);
        ASSERT_EQ (Tetris.blockY, 15);
        const int next = Tetris.nextBlock;

        Tetris.FrameStep(); // lock, clear, spawn, first step of the new piece
        EXPECT_EQ (Tetris.score, expectedScores[count]);
        EXPECT_EQ (Tetris.speed, StartSpeed - count);
        EXPECT_EQ (Tetris.currentBlock, next);
        EXPECT_EQ (Tetris.blockY, 0);

        // The marker row and the rest of the piece drop by the count.
        CellSet expected { { 1, 18 } };
        for (int y = 15; y <= 18 - count; ++y)
            expected.insert ({ 14, y + count });
        EXPECT_EQ (occupiedWellCells(), expected);
        EXPECT_EQ (drawnCells (1, 14, 2, 18), expected);
        EXPECT_EQ (lcdPixel (1 * CellSize + 6, 18 * CellSize + 6), argbOf (fromRgb565 (toRgb565 (0xF0A000))));
        EXPECT_TRUE (Tetris.running);
    }
}

TEST_F (GameTest, SpeedFallsByTheRowsClearedUntilBelowEleven)
{
    struct Case { int speedBefore; int rows; int speedAfter; };
    for (const auto& c : { Case { 11, 4, 7 }, Case { 12, 2, 10 }, Case { 11, 1, 10 }, Case { 10, 1, 10 }, Case { 7, 4, 7 } })
    {
        SCOPED_TRACE ("speed " + std::to_string (c.speedBefore) + ", " + std::to_string (c.rows) + " rows");
        startGame();
        prepareClear (c.rows);
        placeFallingBlock (0, 14, 15, 1);
        Tetris.speed = c.speedBefore;
        Tetris.frameCounter = 0;
        Tetris.delay = 1;
        Tetris.FrameStep(); // the step that lands
        ASSERT_TRUE (Tetris.landed);
        Tetris.FrameStep();
        EXPECT_EQ (Tetris.speed, c.speedAfter);
        EXPECT_EQ (Tetris.delay, c.speedAfter); // the new speed counts from the next step
    }
}

TEST_F (GameTest, RowsBetweenFullRowsDropByTheFullRowsBelowThem)
{
    startGame();
    CellSet cells;
    for (int x = 1; x <= 13; ++x)
    {
        cells.insert ({ x, 18 });
        cells.insert ({ x, 16 });
    }
    const auto row17 = cellsFromPicture ({ "XXXXX" }, 1, 17);
    const auto row15 = cellsFromPicture ({ "XX" }, 3, 15);
    const auto row14 = cellsFromPicture ({ "X" }, 7, 14);
    cells.insert (row17.begin(), row17.end());
    cells.insert (row15.begin(), row15.end());
    lockCells (cells);
    lockCells (row14, toRgb565 (0x00F000));
    lockCells ({ { 12, 1 } }); // the highest row a cell can lock in

    placeFallingBlock (0, 14, 15, 1);
    Tetris.frameCounter = 0;
    Tetris.delay = 1;
    Tetris.FrameStep();
    ASSERT_TRUE (Tetris.landed);
    Tetris.FrameStep();

    EXPECT_EQ (Tetris.score, 100);
    auto expected = cellsFromPicture ({ "......X",
                                              "..XX.........X",
                                              "XXXXX........X" }, 1, 16);
    expected.insert ({ 12, 3 });
    EXPECT_EQ (occupiedWellCells(), expected);
    EXPECT_EQ (drawnCells (1, 14, 2, 18), expected);
    EXPECT_EQ (Tetris.board[7][16].colour565, toRgb565 (0x00F000));
    EXPECT_EQ (lcdPixel (7 * CellSize + 6, 16 * CellSize + 6), argbOf (fromRgb565 (toRgb565 (0x00F000))));
}

//==============================================================================
TEST_F (GameTest, APieceThatCannotGetBelowRowZeroEndsTheGame)
{
    struct Case { const char* name; int towerTop; int framesToGameOver; };
    // A tower in columns 7..10: from row 1 the first step from row -1 collides;
    // from row 2 the piece reaches row 0 and its second step collides.
    for (const auto& c : { Case { "first step collides", 1, 26 }, Case { "second step collides", 2, 51 } })
    {
        SCOPED_TRACE (c.name);
        startGame();
        CellSet tower;
        for (int x = 7; x <= 10; ++x)
            for (int y = c.towerTop; y <= 18; ++y)
                tower.insert ({ x, y });
        lockCells (tower);

        frames (c.framesToGameOver - 1);
        EXPECT_TRUE (Tetris.running);
        EXPECT_TRUE (Tetris.landed);
        frames (1);
        EXPECT_FALSE (Tetris.running);
        EXPECT_EQ (occupiedWellCells(), tower); // the landed piece is not locked
        EXPECT_EQ (LCD_TextFont, 32);

        // Nothing moves any more.
        const auto picture = LCD->createCopy();
        const auto before = Tetris.blockX;
        frames (100);
        Tetris.JoystickLR (1);
        Tetris.Rotate();
        Tetris.SoftDrop();
        frames (10);
        EXPECT_EQ (Tetris.blockX, before);
        for (int y = 0; y < LcdHeight; y += 3)
            for (int x = 0; x < LcdWidth; x += 3)
                ASSERT_EQ (lcdPixel (x, y), picture.getPixelAt (x, y).getARGB());
    }
}

TEST_F (GameTest, ALandedPieceTakesNoMoreMovesAndLocksWhereDrawn)
{
    startGame();
    placeFallingBlock (5, 6, 16, 0); // T piece in rows 16 and 17
    Tetris.frameCounter = 0;
    Tetris.delay = 1;
    Tetris.FrameStep(); // down to rows 17..18
    Tetris.delay = 1;
    Tetris.frameCounter = 0;
    Tetris.FrameStep(); // collides with the floor
    ASSERT_TRUE (Tetris.landed);
    const auto drawn = drawnCells();

    Tetris.JoystickLR (-1);
    Tetris.JoystickLR (1);
    Tetris.Rotate();
    EXPECT_EQ (Tetris.blockX, 6);
    EXPECT_EQ (Tetris.blockRotation, 0);
    EXPECT_FALSE (Tetris.redrawPending);

    Tetris.FrameStep();
    EXPECT_EQ (occupiedWellCells(), drawn);
    EXPECT_EQ (drawnCells (1, 14, 2, 18), drawn);
}

TEST_F (GameTest, AMovePendingFromAnEarlierGameDoesNotEndTheNextOne)
{
    startGame();
    frames (30);
    Tetris.JoystickLR (1);
    ASSERT_TRUE (Tetris.redrawPending);
    Tetris.running = false; // the window closed with the move pending

    startGame();
    ASSERT_TRUE (Tetris.redrawPending);
    frames (1); // the redraw tests the new piece at row -1
    EXPECT_FALSE (Tetris.landed);
    frames (30);
    EXPECT_TRUE (Tetris.running);
    EXPECT_EQ (Tetris.blockY, 0);
}

TEST_F (GameTest, MovesNeedARunningGame)
{
    startGame();
    Tetris.running = false;
    Tetris.JoystickLR (-1);
    Tetris.JoystickLR (1);
    Tetris.Rotate();
    EXPECT_EQ (Tetris.blockX, SpawnX);
    EXPECT_EQ (Tetris.blockRotation, 0);
    EXPECT_FALSE (Tetris.redrawPending);

    const int before = Tetris.frameCounter;
    frames (50);
    EXPECT_EQ (Tetris.frameCounter, before);
    EXPECT_EQ (Tetris.blockY, SpawnY);
}

//==============================================================================
TEST_F (GameTest, RotationsThatWouldNeedAShiftAreRefused)
{
    struct Case { const char* name; int block; int x; int y; int rotation; };
    const Case cases[] = {
        { "upright straight piece at the right wall", 0, 14, 5, 1 },
        { "upright straight piece one column in", 0, 13, 5, 1 },
        { "upright straight piece two columns in", 0, 12, 5, 1 },
        { "piece 1 upright at the right wall", 1, 13, 5, 1 },
        { "piece 2 upright at the right wall", 2, 13, 5, 3 },
        { "T piece upright at the right wall", 5, 13, 5, 3 },
        { "piece 4 upright at the right wall", 4, 13, 5, 1 },
        { "flat straight piece on the floor", 0, 5, 17, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startGame();
        placeFallingBlock (c.block, c.x, c.y, c.rotation);
        ASSERT_FALSE (Tetris.landed);
        const auto before = drawnCells();

        Tetris.Rotate();
        EXPECT_EQ (Tetris.blockRotation, c.rotation);
        EXPECT_EQ (Tetris.blockX, c.x);
        EXPECT_FALSE (Tetris.redrawPending);
        holdFalling();
        Tetris.FrameStep();
        EXPECT_EQ (drawnCells(), before);
    }

    // Room for the turn: it goes through.
    startGame();
    placeFallingBlock (0, 11, 5, 1);
    Tetris.Rotate();
    EXPECT_EQ (Tetris.blockRotation, 0);

    // Locked cells refuse a turn as walls do.
    startGame();
    placeFallingBlock (0, 5, 5, 1);
    lockCells ({ { 8, 6 } });
    Tetris.Rotate();
    EXPECT_EQ (Tetris.blockRotation, 1);
}

//==============================================================================
TEST_F (GameTest, TheBagHoldsFourOfEachPieceAndKeepsItsOrder)
{
    startGame();
    EXPECT_EQ (Tetris.blockBuffer.size(), 26u);

    std::map<int, int> counts;
    for (int block : Tetris.blockBuffer)
        ++counts[block];
    ++counts[Tetris.currentBlock];
    ++counts[Tetris.nextBlock];
    for (int block = 0; block < NumTetrisBlocks; ++block)
        EXPECT_EQ (counts[block], 4) << "piece " << block;

    // Taking an entry closes the gap: what is left is still in fill order.
    std::vector<int> fillOrder;
    for (int i = 0; i < 28; ++i)
        fillOrder.push_back (i % NumTetrisBlocks);
    size_t position = 0;
    for (int block : Tetris.blockBuffer)
    {
        while (position < fillOrder.size() && fillOrder[position] != block)
            ++position;
        ASSERT_LT (position, fillOrder.size()) << "the bag lost its order";
        ++position;
    }
}

TEST_F (GameTest, GameStartAddsToWhatTheBagStillHolds)
{
    Tetris.blockBuffer = { 3, 3, 3, 3, 3 };
    startGame();
    EXPECT_EQ (Tetris.blockBuffer.size(), 31u);
    const auto threes = std::count (Tetris.blockBuffer.begin(), Tetris.blockBuffer.end(), 3)
                        + (Tetris.currentBlock == 3) + (Tetris.nextBlock == 3);
    EXPECT_EQ (threes, 9);
}

TEST_F (GameTest, AnEmptyBagRefillsAtTheSpawn)
{
    startGame();
    frames (25);
    Tetris.blockBuffer.clear();
    Tetris.speed = 1;
    ASSERT_GT (framesUntilLanded(), 0);
    Tetris.FrameStep();
    EXPECT_EQ (Tetris.blockBuffer.size(), 27u);

    // A whole bag's worth of spawns after that keeps the count straight.
    for (int spawns = 0; spawns < 60 && Tetris.running; ++spawns)
    {
        const auto before = Tetris.blockBuffer.size();
        if (framesUntilLanded() < 0)
            break;
        Tetris.FrameStep();
        if (Tetris.running)
        {
            EXPECT_EQ (Tetris.blockBuffer.size(), before == 0 ? 27u : before - 1);
        }
    }
}

TEST_F (GameTest, GetRandomIsUniformInRangeAndFollowsItsSeeds)
{
    std::map<int, int> counts;
    for (int i = 0; i < 7000; ++i)
    {
        const int value = Tetris.getRandom (7);
        ASSERT_GE (value, 0);
        ASSERT_LT (value, 7);
        ++counts[value];
    }
    for (int value = 0; value < 7; ++value)
        EXPECT_NEAR (counts[value], 1000, 150) << "value " << value;

    EXPECT_EQ (Tetris.getRandom (1), 0);

    // The same seeds give the same draws.
    std::vector<int> first, second;
    for (auto* draws : { &first, &second })
    {
        uint32_t next = seed;
        tetris::testseams::setSeedSource ([&next] { return next++; });
        for (int i = 0; i < 50; ++i)
            draws->push_back (Tetris.getRandom (28));
    }
    EXPECT_EQ (first, second);

    // The system's own source stays in range.
    tetris::testseams::setSeedSource (nullptr);
    for (int i = 0; i < 200; ++i)
    {
        const int value = Tetris.getRandom (28);
        ASSERT_GE (value, 0);
        ASSERT_LT (value, 28);
    }
}
