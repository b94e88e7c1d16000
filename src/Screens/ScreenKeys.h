#pragma once
#include "Platform/Input.h"

#include <cstdint>

// Virtual-key codes the screens compare, beside those of the platform layer.
namespace ScreenKeys {
using Platform::VK_ESCAPE;
using Platform::VK_SPACE;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_PAUSE = 0x13;
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_ADD = 0x6B;
constexpr uint32_t VK_SUBTRACT = 0x6D;
constexpr uint32_t VK_F1 = 0x70;
constexpr uint32_t VK_F2 = 0x71;
constexpr uint32_t VK_F3 = 0x72;
constexpr uint32_t VK_F4 = 0x73;
constexpr uint32_t VK_F5 = 0x74;
} // namespace ScreenKeys
