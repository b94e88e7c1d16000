#pragma once
#include <cstdint>
#include <memory>

// Pictures come back as heap buffers owned by the caller; none on failure.

// A picture larger than this is refused like a failed allocation, whatever its file holds.
constexpr uint64_t kMaxPictureBytes = 256ull << 20;

// Uncompressed true-colour TGA (image type 2): width x height ARGB pixels, top row first.
std::unique_ptr<uint32_t[]> LoadTGA(const char* path, int* width, int* height, int* bits);
// PCX: width x height x bits / 8 bytes, top row first; palette (768 bytes of r, g, b)
// when wanted and the picture has 8 bits.
std::unique_ptr<uint8_t[]> LoadPCX(const char* path, uint8_t* palette, int* width, int* height, int* bits);

// The smallest power of two strictly above v (2 at least); -1 from 65536 on.
int NextPowerOfTwo(int v);
