// The game's animated brushes (.abm, an IFF "FORM ANIM"): a first frame as a chunky PBM
// picture, each later one as the delta (DLTA) from the frame before.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zaltro {

struct AnimFrames {
  int Width = 0;
  int Height = 0;
  std::array<uint32_t, 256> Palette{};  // 0xRRGGBB, from the first frame's CMAP
  std::vector<std::vector<uint8_t>> Frames;  // Width x Height indexes each
};

bool IsAnimFile(const std::string& name, const std::string& head);

// The frames, or nothing with error naming the frame and what is wrong.
std::optional<AnimFrames> ReadAnimBrush(const std::string& bytes, std::string& error);

// Brushes are read whole; larger entries are not brushes. Frames beyond MaxAnimPixels in
// all are refused.
inline constexpr int64_t MaxAnimBytes = 16 * 1024 * 1024;
inline constexpr int64_t MaxAnimPixels = 64 * 1024 * 1024;

}  // namespace zaltro
