// Keyboard keys the game and its tools know, with their names for scripts and scene data.
// Digits are Alpha0..Alpha9 (the row above the letters); KeyFromName also takes "0".."9". A gamepad's
// face buttons (A, B, X, Y by position, as on an Xbox pad), Start, Back and d-pad arrive as keys too, so
// scripts and tests press them like any other key.
#pragma once

#include "platform/data/Enum.h"

#include <string_view>

namespace shoreline {

SHORELINE_ENUM(KeyCode, None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
               Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, Space, Return,
               Escape, Tab, Backspace, LeftShift, RightShift, LeftControl, UpArrow, DownArrow, LeftArrow,
               RightArrow, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, GamepadA, GamepadB, GamepadX,
               GamepadY, GamepadStart, GamepadBack, GamepadUp, GamepadDown, GamepadLeft, GamepadRight)

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::GamepadRight) + 1;

// Case-insensitive; accepts the names above and the short forms "Up", "Down", "Left", "Right", "Enter",
// "Esc", "Shift", "Ctrl" and "0".."9". Unknown names give KeyCode::None.
KeyCode KeyFromName(std::string_view name);
// The canonical name ("A", "Alpha1", "UpArrow", "F1"); "None" for anything out of range.
const char* KeyName(KeyCode key);

} // namespace shoreline
