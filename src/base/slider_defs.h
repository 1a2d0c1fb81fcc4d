// The 64 pose slider definitions and the window-level values stored with them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pelvano {

inline constexpr int AXIS_COUNT = 64;

// A font as the slider settings file stores it (the fields of a Windows LOGFONT).
struct SliderFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::u16string faceName;  // at most 31 characters
};

// Colours are 0x00BBGGRR.
using ColorRef = uint32_t;
inline constexpr ColorRef Rgb(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
inline constexpr unsigned RedOf(ColorRef c) { return c & 0xFF; }
inline constexpr unsigned GreenOf(ColorRef c) { return (c >> 8) & 0xFF; }
inline constexpr unsigned BlueOf(ColorRef c) { return (c >> 16) & 0xFF; }

// Bits of flagsA.
inline constexpr int32_t kSliderDisplayInverted = 0x1;
inline constexpr int32_t kSliderSelected = 0x2;  // runtime only, never stored
// Bits of flagsB.
inline constexpr int32_t kSliderDisabled = 0x1;
inline constexpr int32_t kSliderShowName = 0x4;
inline constexpr int32_t kSliderSignInverted = 0x8;
inline constexpr int32_t kSliderAbsolute = 0x10;

enum DisplayFormat : int32_t {
    kFormatDecimal = 0,
    kFormatHex = 1,
    kFormatAngle = 2,
    kFormatPercent = 3,
    kFormatVoice = 4,
};

enum SliderAttribute : int32_t { kAttrNone = 0, kAttrCentre = 1, kAttrRight = 2, kAttrLeft = 3 };

// Where the pose area last drew a slider's parts (filled by the pose area).
struct SliderLayout {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t knobPos = 0;
    bool valid = false;
};

struct SliderDef {
    int32_t x = 0;
    int32_t y = 0;
    int32_t flagsA = 0;
    int32_t displayFormat = 0;
    int32_t decimalPlaces = 0;
    double unitsPerDegree = 0.0;
    SliderFont font;
    ColorRef textColor = 0;
    ColorRef textBackColor = 0;
    int32_t attribute = 0;
    int32_t partner = 0;
    int32_t flagsB = 0;
    int16_t lowerLimit = 0;
    int16_t upperLimit = 0;
    uint16_t step = 0;
    std::u16string name;       // at most 15 characters
    std::u16string upperText;  // at most 9 characters
    std::u16string lowerText;  // at most 9 characters

    // Runtime only.
    int16_t liveValue = 0;  // read from the board while online
    SliderLayout layout;

    bool enabled() const { return (flagsB & kSliderDisabled) == 0; }
    bool selected() const { return (flagsA & kSliderSelected) != 0; }
};

struct WindowValues {
    double splitRatio = 0.6;       // pose area's share of the client width, 0.05-0.95
    int32_t motionAreaMinimised = 0;  // non-zero while toggled to 0.95; written 0 or -1
    int32_t clientWidth = 880;
    int32_t clientHeight = 640;
};

struct SliderSet {
    std::array<SliderDef, AXIS_COUNT> defs;
    WindowValues window;
};

}  // namespace pelvano
