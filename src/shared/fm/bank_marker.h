#pragma once
// The marker text of the default FM block, for the configurator, which looks
// for it in other executables. Never include this in a program that carries
// the block itself: the text would then occur twice in its file, and the first
// occurrence might not be the block.

namespace shared::fm {

inline constexpr char FM_BLOCK_MARKER[] = "fMiNS";  // followed by a zero byte in the file

}  // namespace shared::fm
