/*
 * A falling-block game drawn straight onto the LCD. The board marks each cell occupied; the side
 * walls and the floor row start occupied, so a single collision test handles every edge. GameStart
 * must run before anything else: it draws the walls, fills the bag of pieces and spawns the first
 * piece. The controls only change the piece's position or rotation and set redrawPending.
 * FrameStep, called once per frame, does the painting, falling, locking, row clearing and
 * spawning. drawnX, drawnY and drawnRotation record where the piece was last painted, so it can be
 * erased there.
 */
#include "CTetris.h"

#include "LcdSurface.h"

#include <algorithm>
#include <cstdio>
#include <random>

#if OSTRILON_TEST_SEAMS
 #include <mutex>
#endif

// Each entry gives rows, columns, two strings of '1' cells, the highest rotation index and an
// 0xRRGGBB colour. One-row pieces use only the second string. The square, with 0, never rotates.
const TetrisBlock TetrisBlocks[NumTetrisBlocks] = {
    { 1, 4, "1111", "1111", 1, 0x00F0F0 }, // straight
    { 2, 3, "100", "111", 3, 0x0000F0 },
    { 2, 3, "001", "111", 3, 0xF0A000 },
    { 2, 2, "11", "11", 0, 0xF0F000 },     // square
    { 2, 3, "011", "110", 1, 0x00F000 },
    { 2, 3, "010", "111", 3, 0xA000F0 },
    { 2, 3, "110", "011", 1, 0xF00000 },
};

CTetris Tetris;

namespace
{
constexpr int32_t Background565 = toRgb565 (0x084438);
// Columns 0 and BoardColumns-1 are the walls.
constexpr int WellLeft = 1, WellRight = BoardColumns - 2; // columns of the well
constexpr int FloorRow = BoardRows - 1;

// Calls visit (x, y) for every cell of `block` at (x, y) in `rotation`: each
// shape column i gives a cell for row0[i] (two-row pieces) and row1[i].
template <typename Visit>
void forEachCell (int block, int x, int y, int rotation, Visit&& visit)
{
    const auto& shape = TetrisBlocks[block];
    const int c = shape.cols;

    // Example: the straight piece (one row, c = 4) in rotation 0 covers (x..x+3, y+1), and in
    // rotation 1 covers (x, y..y+3).
    for (int i = 0; i < c; ++i)
    {
        if (shape.rows == 2 && shape.row0[i] == '1')
        {
            switch (rotation)
            {
                case 0:  visit (x + i, y); break;
                case 1:  visit (x + 1, y + i); break;
                case 2:  visit (x + c - 1 - i, y + 1); break;
                default: visit (x, y + c - 1 - i); break;
            }
        }

        if (shape.row1[i] == '1')
        {
            switch (rotation)
            {
                case 0:  visit (x + i, y + 1); break;
                case 1:  visit (x, y + i); break;
                case 2:  visit (x + c - 1 - i, y); break;
                default: visit (x + 1, y + c - 1 - i); break;
            }
        }
    }
}

// The LCD colour `block` is drawn in.
int32_t blockColour565 (int block)
{
    return toRgb565 (static_cast<uint32_t> (TetrisBlocks[block].colour));
}

#if OSTRILON_TEST_SEAMS
std::mutex seedSourceLock;
std::function<uint32_t()> seedSourceOverride; // under seedSourceLock
#endif

// A test override, when set, replaces the hardware random device.
uint32_t nextSeed()
{
#if OSTRILON_TEST_SEAMS
    {
        const std::lock_guard<std::mutex> guard (seedSourceLock);
        if (seedSourceOverride)
            return seedSourceOverride();
    }
#endif
    std::random_device device;
    return device();
}
} // namespace

#if OSTRILON_TEST_SEAMS
void tetris::testseams::setSeedSource (std::function<uint32_t()> seedSource)
{
    const std::lock_guard<std::mutex> guard (seedSourceLock);
    seedSourceOverride = std::move (seedSource);
}
#endif

CTetris::~CTetris()
{
    running = false;
    // Swapping with an empty vector releases the bag's storage, not just its contents.
    std::vector<int>().swap (blockBuffer);
}

//==============================================================================
void CTetris::GameStart()
{
    fillLcdRect (0, 0, LcdWidth, LcdHeight, LcdBackground);

    // Wall columns are occupied and painted white on every row. Well columns are cleared except
    // for the floor row.
    for (int x = 0; x < BoardColumns; ++x)
    {
        if (x < WellLeft || x > WellRight)
        {
            for (int y = 0; y < BoardRows; ++y)
            {
                board[x][y].occupied = true;
                fillLcdRect (x * CellSize, y * CellSize, CellSize, CellSize, LcdWhite);
            }
        }
        else
        {
            for (int y = 0; y < FloorRow; ++y)
                board[x][y].occupied = false;

            board[x][FloorRow].occupied = true;
            fillLcdRect (x * CellSize, FloorRow * CellSize, CellSize, CellSize, LcdWhite);
        }
    }

    frameCounter = 0;
    speed = StartSpeed;
    score = 0;

    // nextBlock is taken here so that Spawn can promote it to the current piece.
    FillBlockBuffer();
    nextBlock = TakeFromBag();

    // The first piece spawns as every later one does, but waits a whole fall
    // step before it first falls.
    Spawn();
    delay = StartSpeed;
    UpdateScore();
}

void CTetris::JoystickLR (int dx)
{
    if (running && ! landed && ! Collides (currentBlock, blockX + dx, blockY, blockRotation))
    {
        blockX += dx;
        redrawPending = true;
    }
}

void CTetris::Rotate()
{
    // Rotation cycles 0..maxRotation and wraps to 0. It changes only if the turned piece fits
    // where it is.
    const int next = blockRotation < TetrisBlocks[currentBlock].maxRotation ? blockRotation + 1 : 0;

    if (running && ! landed && ! Collides (currentBlock, blockX, blockY, next))
    {
        blockRotation = next;
        redrawPending = true;
    }
}

void CTetris::SoftDrop()
{
    // Only the next fall uses this delay. After it, FrameStep resets delay to speed, so holding
    // the drop means calling this every frame.
    if (running)
        delay = SoftDropDelay;
}

void CTetris::FrameStep()
{
    if (! running)
        return;

    // MoveBlock sets landed when the next step down would collide. The piece then locks on the
    // following frame. Landing at row 0 or above ends the game.
    if (landed)
    {
        if (blockY <= 0)
        {
            GameOver();
            return;
        }

        LockBlock();

        if (const int count = CountFullRows(); count > 0)
        {
            // More than four rows at once score as four.
            score += LineScores[std::min (count, 4)];
            UpdateScore();

            // Speed drops only while it is still at or above SpeedFloor. A clear on the last step
            // can therefore take it below. Example: at SpeedFloor, four rows leave SpeedFloor − 4.
            if (speed >= SpeedFloor)
                speed -= count;

            CompactBoard();
        }

        // Spawn sets delay to 0 and does not reset frameCounter, so the new piece falls its first
        // row on this same frame.
        Spawn();
    }

    // A sideways move or rotation is repainted at once, without waiting for the next fall.
    if (redrawPending)
        MoveBlock (false);

    if (++frameCounter >= delay)
    {
        MoveBlock (true);
        frameCounter = 0;
        delay = speed;
    }
}

void CTetris::MoveBlock (bool down)
{
    redrawPending = false;
    const int newY = down ? blockY + 1 : blockY;

    // With down false, this tests the position the control already checked, so landed normally
    // stays false.
    landed = Collides (currentBlock, blockX, newY, blockRotation);
    if (landed)
        return;

    // The piece is erased where it was last painted, not where blockX/blockY now point, because a
    // control may have moved it since.
    EraseBlock (drawnX, drawnY, drawnRotation);
    blockY = newY;
    DrawBlock (blockX, blockY, blockRotation, blockColour565 (currentBlock));

    drawnX = blockX;
    drawnY = blockY;
    drawnRotation = blockRotation;
}

void CTetris::FillBlockBuffer()
{
    for (int round = 0; round < 4; ++round)
        for (int block = 0; block < NumTetrisBlocks; ++block)
            blockBuffer.push_back (block);
}

int CTetris::getRandom (int n)
{
    // Each call seeds a new generator. n must be at least 1, which TakeFromBag ensures by
    // refilling an empty bag.
    std::mt19937 generator (nextSeed());
    return std::uniform_int_distribution<int> (0, n - 1) (generator);
}

void CTetris::DrawNextBlock()
{
    fillLcdRect (192, 0, 140, 48, LcdBackground);

    const auto colour = blockColour565 (nextBlock);
    // The preview is drawn in rotation 0 at board cell (18, 1), outside the well.
    forEachCell (nextBlock, 18, 1, 0, [&] (int x, int y) { SetBlockPixel (x, y, colour); });
}

void CTetris::UpdateScore()
{
    fillLcdRect (192, 48, 140, 48, LcdBackground);
    LCD_TextColor = LcdWhite;
    LCD_TextFont = 16;

    char text[32];
    std::snprintf (text, sizeof (text), "Score: %d", score);
    printAt (text, 216, 72);
}

void CTetris::SetBlockPixel (int x, int y, int colour565)
{
    const int left = x * CellSize, top = y * CellSize;
    fillLcdRect (left, top, CellSize, CellSize, fromRgb565 (colour565));

    // The ground colour stands for an empty cell and is painted flat. Any other colour gets a
    // white top and left edge and a shaded bottom and right edge.
    if (colour565 == Background565)
        return;

    fillLcdRect (left, top, CellSize, 1, LcdWhite);
    fillLcdRect (left, top, 1, CellSize, LcdWhite);
    fillLcdRect (left, top + CellSize - 1, CellSize, 1, BevelShade);
    fillLcdRect (left + CellSize - 1, top, 1, CellSize, BevelShade);
}

bool CTetris::Collides (int block, int x, int y, int rotation) const
{
    bool collides = false;

    forEachCell (block, x, y, rotation, [&] (int cellX, int cellY)
    {
        // Cells above row 0 test only the walls and floor, so a piece may spawn or rotate partly
        // above the board.
        if (cellX < WellLeft || cellX > WellRight || cellY > FloorRow)
            collides = true; // the walls reach on upwards
        else if (cellY >= 0 && board[cellX][cellY].occupied)
            collides = true;
    });

    return collides;
}

//==============================================================================
int CTetris::TakeFromBag()
{
    if (blockBuffer.empty())
        FillBlockBuffer();

    // A random entry is removed. Each of the seven pieces therefore comes out four times in every
    // 28 draws before the bag refills.
    const auto k = static_cast<size_t> (getRandom (static_cast<int> (blockBuffer.size())));
    const int block = blockBuffer[k];
    blockBuffer.erase (blockBuffer.begin() + static_cast<std::ptrdiff_t> (k));
    return block;
}

void CTetris::Spawn()
{
    landed = false;
    blockX = SpawnX;
    blockY = SpawnY;
    blockRotation = 0;
    drawnX = SpawnX;
    drawnY = SpawnY;
    drawnRotation = 0;
    currentBlock = nextBlock;
    nextBlock = TakeFromBag();
    DrawNextBlock();
    delay = 0;
}

void CTetris::LockBlock()
{
    const auto colour = blockColour565 (currentBlock);

    forEachCell (currentBlock, blockX, blockY, blockRotation, [&] (int x, int y)
    {
        // Cells above row 0 are dropped when the piece locks.
        if (x >= 0 && x < BoardColumns && y >= 0 && y < BoardRows)
            board[x][y] = { true, colour };
    });
}

bool CTetris::IsRowFull (int y) const
{
    for (int x = WellLeft; x <= WellRight; ++x)
        if (! board[x][y].occupied)
            return false;

    return true;
}

int CTetris::CountFullRows() const
{
    int count = 0;
    // The floor row is always full, so it is left out of the count.
    for (int y = 0; y < FloorRow; ++y)
        if (IsRowFull (y))
            ++count;

    return count;
}

void CTetris::CompactBoard()
{
    // Non-full rows are copied downward from just above the floor, and each moved cell is
    // repainted. Example: if only row FloorRow-1 is full, row FloorRow-2 moves there, and so on up
    // to row 1, which moves to row 2. Row 1 is then emptied. Row 0 is never copied or cleared.
    int dest = FloorRow - 1;

    for (int src = FloorRow - 1; src >= 1; --src)
    {
        if (IsRowFull (src))
            continue;

        for (int x = WellLeft; x <= WellRight; ++x)
        {
            board[x][dest] = board[x][src];

            if (board[x][dest].occupied)
                SetBlockPixel (x, dest, board[x][dest].colour565);
            else
                EraseCell (x, dest);
        }

        --dest;
    }

    for (int y = dest; y >= 1; --y)
    {
        for (int x = WellLeft; x <= WellRight; ++x)
        {
            board[x][y].occupied = false;
            EraseCell (x, y);
        }
    }
}

void CTetris::GameOver()
{
    running = false;
    fillLcdRect (0, 16, LcdWidth, 48, juce::Colour (0xFF000000));

    // White text drawn two pixels up and left of the red gives the red title a white shadow.
    LCD_TextFont = 32;
    LCD_TextColor = LcdWhite;
    printAt ("GAME OVER", 80, 18);
    LCD_TextColor = juce::Colour (0xFFF80000);
    printAt ("GAME OVER", 82, 20);
}

void CTetris::DrawBlock (int x, int y, int rotation, int colour565)
{
    // The shape always comes from currentBlock. Only position and rotation come from the
    // arguments.
    forEachCell (currentBlock, x, y, rotation, [&] (int cellX, int cellY) { SetBlockPixel (cellX, cellY, colour565); });
}

void CTetris::EraseBlock (int x, int y, int rotation)
{
    forEachCell (currentBlock, x, y, rotation, [] (int cellX, int cellY) { EraseCell (cellX, cellY); });
}

void CTetris::EraseCell (int x, int y)
{
    fillLcdRect (x * CellSize, y * CellSize, CellSize, CellSize, LcdBackground);
}
