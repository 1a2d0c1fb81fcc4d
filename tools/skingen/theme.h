// Sizes and colours of the default skins. The pose and motion areas lay themselves out from
// the bitmap sizes, so these numbers decide how the default screen (880 x 640, split 0.6)
// fits together; tools/datagen reads the sizes back from the saved bitmaps.
#pragma once

#include <QColor>
#include <QSize>

namespace skingen {

// Pose area. Bar and knob share a height so the knob, drawn over the bar, never reaches
// past it (skins are copied as opaque rectangles).
inline constexpr QSize kPoseBackground{640, 640};
inline constexpr QSize kPoseSlider{112, 18};
inline constexpr QSize kPoseKnob{12, 18};
inline constexpr QSize kPoseSpin{16, 18};
inline constexpr QSize kPoseReference{2, 18};  // sits on the knob's centre line

// Motion area. Every part of a row is drawn from the row's top, so all share the height.
// With these widths a row ends at x 322, inside a 352-pixel motion area with its scroll bar.
inline constexpr QSize kMotionBackground{386, 480};
inline constexpr QSize kMotionSlider{100, 18};
inline constexpr QSize kMotionKnob{10, 18};
inline constexpr QSize kMotionSpin{12, 18};
inline constexpr int kDigitWidth = 10;
inline constexpr int kDigitGlyphs = 11;  // 0-9 and the mark of a negative link
inline constexpr QSize kMotionDigits{kDigitWidth * kDigitGlyphs, 18};
inline constexpr QSize kMotionSignal{36, 18};  // unlit half, lit half

namespace colour {
// The backdrop of both areas; the slider texts use it as their background too, so the
// opaque text boxes vanish into it.
inline const QColor kBackdrop{40, 44, 52};
inline const QColor kPanel{55, 61, 72};
inline const QColor kPanelEdgeLight{80, 88, 102};
inline const QColor kPanelEdgeDark{28, 31, 37};
inline const QColor kGroove{22, 25, 30};
inline const QColor kGrooveLip{76, 84, 97};
inline const QColor kTick{98, 108, 124};
inline const QColor kKnobTop{255, 190, 102};
inline const QColor kKnobBottom{226, 132, 38};
inline const QColor kKnobEdge{120, 64, 14};
inline const QColor kKnobGrip{150, 84, 24};
inline const QColor kSpinTop{86, 95, 110};
inline const QColor kSpinBottom{64, 71, 83};
inline const QColor kArrow{226, 230, 236};
inline const QColor kReference{92, 214, 142};
inline const QColor kDisplay{20, 23, 28};
inline const QColor kDigit{226, 232, 240};
inline const QColor kLampOff{70, 77, 88};
inline const QColor kLampOn{96, 232, 136};
}  // namespace colour

}  // namespace skingen
