#pragma once

// The game's splash picture: 320×240 pixels, row by row from the top-left
// corner, three bytes per pixel (red, green, blue), no header and no padding,
// drawn on the LCD's ground colour.
//
// Message thread. Decoded from the embedded artwork at the first call; should
// the artwork not decode to 320×240 the table holds the plain ground colour.

#include <array>
#include <cstdint>

constexpr int BMP_TetrisBytes = 320 * 240 * 3;

const std::array<uint8_t, BMP_TetrisBytes>& BMP_Tetris();
