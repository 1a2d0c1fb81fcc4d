// The mouse input both editing areas read: the key state of a mouse message and the repeat of
// a spin held down.
#pragma once

namespace pelvano {

// The key state a mouse message carries: the buttons held and the modifier keys, as bits.
inline constexpr int kKeyLeftButton = 0x1;
inline constexpr int kKeyRightButton = 0x2;
inline constexpr int kKeyShift = 0x4;
inline constexpr int kKeyCtrl = 0x8;
inline constexpr int kKeyMiddleButton = 0x10;

// A held spin steps once at the press, again after 500 ms, then every 50 ms.
inline constexpr int kSpinFirstRepeatMs = 500;
inline constexpr int kSpinRepeatMs = 50;

}  // namespace pelvano
