#pragma once

// The hidden falling-block game: pieces of four cells fall into a well 14
// cells wide and 19 deep, rows that fill up vanish and score, and the game
// ends when a piece comes to rest at the very top. The game draws straight
// into the simulated LCD (LcdSurface.h) in cells of 12×12 pixels.
//
// Message thread only: LCD_Simulator passes key presses in and calls
// FrameStep() 30 times a second. All state is the one global object Tetris;
// every operation that draws expects LCD to point to a picture (without one
// it changes the game but draws nothing).
//
// Two rules of this game worth knowing:
// - Above the board (row -1, where a new piece waits before its first step)
//   the well is free and the two walls reach on upwards, so a waiting piece
//   can be shifted and turned but never into a wall.
// - Once a piece has landed it takes no more sideways moves or turns: it
//   locks where it is drawn in the next frame.

#include <cstdint>
#include <functional>
#include <vector>

// One piece in its rotation 0: shape rows as text, '1' for a cell.
struct TetrisBlock
{
    int32_t rows;        // 1 or 2; a one-row piece uses row1 only
    int32_t cols;        // 2 to 4
    char row0[5];        // upper shape row
    char row1[5];        // lower shape row
    int32_t maxRotation; // highest rotation index (0, 1 or 3)
    int32_t colour;      // 0xRRGGBB
};

constexpr int NumTetrisBlocks = 7;
extern const TetrisBlock TetrisBlocks[NumTetrisBlocks];

struct BoardCell
{
    bool occupied;
    int32_t colour565; // RGB565
};

constexpr int CellSize = 12;     // pixels per board cell on the LCD
constexpr int BoardColumns = 16; // columns 0 and 15 are the walls
constexpr int BoardRows = 20;    // row 19 is the floor
constexpr int SpawnX = 7;
constexpr int SpawnY = -1;
constexpr int StartSpeed = 25;   // frames per fall step at game start
constexpr int SoftDropDelay = 2; // frames to the next fall step after Down
constexpr int SpeedFloor = 11;   // clears speed the game up only while speed >= this
constexpr int LineScores[5] = { 0, 40, 100, 300, 1200 };

class CTetris
{
public:
    CTetris() = default;
    ~CTetris();

    // A new game: clears the LCD, builds the board, resets the counters,
    // refills the bag and picks the first and next pieces. The caller then
    // sets running.
    void GameStart();

    // Left (-1) and Right (+1): shifts the falling piece if it fits.
    void JoystickLR (int dx);

    // Up and Space: turns the falling piece a quarter clockwise if it fits.
    void Rotate();

    // Down: the next fall step comes after SoftDropDelay frames at most.
    void SoftDrop();

    // The game's clock, once per frame: locking, row clearing, spawning,
    // redrawing and falling. Does nothing while no game runs.
    void FrameStep();

    // One row down (down true) or a redraw where the piece is (down false).
    void MoveBlock (bool down);

    // Appends 0..6 four times over to the bag.
    void FillBlockBuffer();

    // A uniformly distributed int in 0..n-1 (n >= 1).
    int getRandom (int n);

    void DrawNextBlock();
    void UpdateScore();

    // Draws one board cell with its bevel (the background colour without).
    void SetBlockPixel (int x, int y, int colour565);

    // Whether the piece `block` at (x, y) with `rotation` overlaps anything.
    bool Collides (int block, int x, int y, int rotation) const;

    bool running = false;
    int frameCounter = 0;   // frames since the last fall step
    int speed = 0;          // frames per fall step
    int delay = 0;          // frame count at which the next fall step happens
    int score = 0;
    int currentBlock = 0;
    int nextBlock = 0;
    int blockX = 0, blockY = 0;
    int blockRotation = 0;
    int drawnX = 0, drawnY = 0, drawnRotation = 0; // where the piece was last drawn
    bool landed = false;        // the last position test of the falling piece collided
    bool redrawPending = false; // a sideways move or rotation waits to be drawn
    std::vector<int> blockBuffer; // the bag of pieces still to come
    BoardCell board[BoardColumns][BoardRows] {};

private:
    int TakeFromBag();
    void Spawn();
    void LockBlock();
    int CountFullRows() const;
    bool IsRowFull (int y) const;
    void CompactBoard();
    void GameOver();
    void DrawBlock (int x, int y, int rotation, int colour565);
    void EraseBlock (int x, int y, int rotation);
    static void EraseCell (int x, int y);
};

extern CTetris Tetris;

#if OSTRILON_TEST_SEAMS
// Test builds only; release builds seed every draw from std::random_device.
namespace tetris::testseams
{
// Where getRandom takes its seeds from; null goes back to std::random_device.
void setSeedSource (std::function<uint32_t()> seedSource);
} // namespace tetris::testseams
#endif
