#pragma once
// The Var view: the track list and every track's playback settings.
//
// Columns of a row (index: first column, width), which the column cursor of
// the track settings highlights; 0 is the track number, 4 the status:
//   0 1,2   1 name 4,17   2 channel 22,2   3 patch 25,3   4 status 29,1
//   5 volume 31,3   6 balance 35,3   7 key+ 39,4   8 velocity+ 44,4
//   9 delay 49,4   10 looping beat 54,4   11 loop count 59,2   12 filters on 62,1
//   13..19 filter kinds 64..70   20 bank 72,5

#include <cstdint>

namespace seq::ui {

struct VarColumn {
    std::uint8_t first;
    std::uint8_t width;
    char letter;  // the hot letter of its menu item, 0 for none
};

inline constexpr VarColumn VAR_COLUMNS[21] = {
    {1, 2, 0},   {4, 17, 'n'}, {22, 2, 'c'}, {25, 3, 'p'}, {29, 1, 0},   {31, 3, 'o'}, {35, 3, 'b'},
    {39, 4, 'k'}, {44, 4, 'v'}, {49, 4, 'd'}, {54, 4, 'g'}, {59, 2, 'x'}, {62, 1, 'f'}, {64, 1, 'f'},
    {65, 1, 'f'}, {66, 1, 'f'}, {67, 1, 'f'}, {68, 1, 'f'}, {69, 1, 'f'}, {70, 1, 'f'}, {72, 5, 'i'},
};

inline constexpr const char* VAR_MENU_IDLE =
    "$mute $solo $arch - $name po$rt $ch $prg v$ol $bal $k+ $v+ $dly $goto $xloop $filt $ibank";
inline constexpr const char* VAR_MENU_PASS =
    "$mute $solo - $name $prg v$ol $bal $k+ $v+ $dly $goto $xloop $filt $ibank";
inline constexpr const char* VAR_HEADER = "vol bal key+ vel+ dly+ goto x  F nAcpabT bank";

}  // namespace seq::ui
