// The shipped skins, decoded by the editor's own decoder, and the screen they make with the
// shipped projects at the default window size: every slider inside the pose area and clear
// of the others, every motion-area row inside the motion area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QStyle>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/ui/qt_text.h"
#include "editing/skin_store.h"
#include "files/display_settings.h"
#include "files/ui/qt_image_decoder.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/scripted_host.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources";

// Room the main window gives the panes below a toolbar of 16 x 15 buttons, with a border of
// one pixel around each pane.
constexpr int kToolbarAllowance = 32;
constexpr int kPaneBorder = 1;

class ShippedLayout : public ::testing::TestWithParam<const char*> {
protected:
    ShippedLayout() { program.skins.SetDecoder(std::make_shared<QtImageDecoder>()); }

    void Load() {
        ASSERT_TRUE(LoadProject(program, kShipped / GetParam(), false));
        ASSERT_TRUE(host.messages().empty()) << host.messages().front().id;
        ASSERT_EQ(program.skins.LoadedCount(), kSkinCount);
    }

    QSize Skin(int kind) const {
        const auto& image = program.skins.slot(kind).image;
        return image ? QSize(image->width, image->height) : QSize();
    }

    test::ScriptedHost host;
    Program program{host, kShipped};
};

// Parts drawn over one another are copied as opaque rectangles, so none may reach past the
// part it sits on; motion-area parts all hang from the row's top, so they share its height.
TEST_P(ShippedLayout, SkinsFitTogether) {
    Load();
    const QSize bar = Skin(kSkinPoseSlider), knob = Skin(kSkinPoseKnob), spin = Skin(kSkinPoseSpin),
                mark = Skin(kSkinPoseSliderMark);
    EXPECT_LE(knob.height(), bar.height());
    EXPECT_LE(mark.height(), bar.height());
    EXPECT_EQ(spin.height(), bar.height());
    EXPECT_LT(knob.width(), bar.width());
    EXPECT_EQ(Skin(kSkinPoseKnobShadow), knob);

    const int row = Skin(kSkinMotionSlider).height();
    for (int kind : {kSkinMotionKnob, kSkinMotionSpin, kSkinMotionDigits, kSkinMotionSignal}) {
        EXPECT_EQ(Skin(kind).height(), row) << kind;
    }
    EXPECT_EQ(Skin(kSkinMotionDigits).width() % 11, 0);
    EXPECT_EQ(Skin(kSkinMotionSignal).width() % 2, 0);

    // The backgrounds cover the panes of the default window.
    const WindowValues& w = program.sliders.window;
    const int split = static_cast<int>(w.clientWidth * w.splitRatio);
    EXPECT_GE(Skin(kSkinPoseBackground).width(), split);
    EXPECT_GE(Skin(kSkinPoseBackground).height(), w.clientHeight - kToolbarAllowance);
    EXPECT_GE(Skin(kSkinMotionBackground).width(), w.clientWidth - split);
}

// Everything one slider draws: its row, the name above, the value text below and the two
// side texts, as the pose area places them.
QRect SliderBox(const SliderDef& s, QSize bar, QSize spin) {
    QFont font(ToQString(s.font.faceName));
    font.setPixelSize(std::abs(s.font.height));
    const QFontMetrics m(font);
    const int th = m.height();
    QRect box(s.x, s.y - bar.height() / 2, spin.width() + bar.width(), bar.height());
    if (s.flagsB & kSliderShowName) {
        box |= QRect(s.x, box.top() - th, m.horizontalAdvance(ToQString(s.name)), th);
    }
    box |= QRect(s.x + spin.width(), box.bottom() + 1, m.horizontalAdvance(QString(14, 'X')), th);
    const bool inverted = s.flagsA & kSliderDisplayInverted;
    const QString right = ToQString(inverted ? s.lowerText : s.upperText);
    const QString left = ToQString(inverted ? s.upperText : s.lowerText);
    box |= QRect(s.x + spin.width() + bar.width(), s.y - th / 2, m.horizontalAdvance(right), th);
    box |= QRect(s.x - m.horizontalAdvance(left), s.y - th / 2, m.horizontalAdvance(left), th);
    return box;
}

TEST_P(ShippedLayout, SlidersStayInsideThePoseAreaAndApart) {
    Load();
    const WindowValues& w = program.sliders.window;
    const int split = static_cast<int>(w.clientWidth * w.splitRatio);
    const QRect area(0, 0, split - 1 - 2 * kPaneBorder,
                     w.clientHeight - kToolbarAllowance + 1 - 2 * kPaneBorder);
    std::vector<std::pair<int, QRect>> boxes;
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        const SliderDef& s = program.sliders.defs[axis];
        if (!s.enabled()) continue;
        const QRect box = SliderBox(s, Skin(kSkinPoseSlider), Skin(kSkinPoseSpin));
        EXPECT_TRUE(area.contains(box)) << axis;
        for (const auto& [other, otherBox] : boxes) {
            EXPECT_FALSE(box.intersects(otherBox)) << axis << " overlaps " << other;
        }
        boxes.emplace_back(axis, box);
    }
    EXPECT_FALSE(boxes.empty());
}

// A motion-area row, laid out as the motion area lays it out, ends inside the pane.
TEST_P(ShippedLayout, MotionRowsFitTheMotionArea) {
    Load();
    const QSize bar = Skin(kSkinMotionSlider), knob = Skin(kSkinMotionKnob),
                spin = Skin(kSkinMotionSpin), signal = Skin(kSkinMotionSignal);
    const int d = Skin(kSkinMotionDigits).width() / 11;
    const int a = (signal.width() / 2) / 2;
    const int n = 2 * a + signal.width() / 2;
    const int b = n + 3 * d + knob.width() / 2;
    const int t = b + bar.width() + knob.width() / 2;
    const int u = t + 3 * d + spin.width() + d;
    const int z = u + 3 * d + spin.width() + d;
    const int rowEnd = z + 3 * d + spin.width();

    const WindowValues& w = program.sliders.window;
    const int split = static_cast<int>(w.clientWidth * w.splitRatio);
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_LE(rowEnd + a, w.clientWidth - split - 2 * kPaneBorder - scrollBar);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLayout,
                         ::testing::Values("models/template/template.rpj",
                                           "models/humanoid/humanoid.rpj", "temp/temp.rpj"));

}  // namespace
}  // namespace pelvano

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
