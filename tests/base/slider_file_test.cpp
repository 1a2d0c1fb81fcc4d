/*
 * Checks the text form of the slider settings from both sides: definitions written to an in-memory
 * file are compared byte for byte, and hand-written text is read into a SliderSet. Test text is
 * kept as UTF-8 with plain LF and goes through Utf16File, which turns it into the bytes of a real
 * file. Knee() supplies a filled definition to the write, round-trip and clearing tests, so
 * changing its values means changing the expected text of the write test too. The last two tests
 * go through Program and a temporary folder, to cover how the file is located and what a failure
 * leaves behind.
 */
#include "base/slider_file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::Utf16File;
using test::WriteBytes;

// The set is taken by value and returned, so a caller can pass in old contents and see what
// reading clears without losing its own copy.
SliderSet ReadBytesAsSliders(const std::string& utf8, SliderSet sliders = {}) {
    auto file = TextOpenBytes(Utf16File(utf8));
    ReadSliderRecords(*file, sliders);
    return sliders;
}

// Text of a definition nobody has filled in. It must follow the writer's layout exactly, down to
// the blank line that ends a block, because it is compared as bytes.
std::string EmptyBlock(int axis) {
    char number[8];
    // Axis numbers are padded to two digits, so axis 7 gives "07"; the largest, 63, fits the
    // buffer easily.
    std::snprintf(number, sizeof number, "%02d", axis);
    return std::string("_NUMBER:[") + number +
           "]\n_AXISNAME:[[]]\n_POSITION:[0]-[0]\n_MESSAGE:[[]]-[[]]\n"
           "_FONT:[0]-[0]-[0]-[0]-[0]-[0]-[0]-[0]-[0,0,0]-[0,0,0]-[0]-[0]-[[]]\n"
           "_PAIR:[0]-[0]\n_PUTSTYLE:[0]-[0]-[0.0000]\n_DIVISION:[0]-[0]-[0]\n_FLAG:[0]-[0]\n\n";
}

SliderDef Knee() {
    SliderDef d;
    d.x = 120;
    d.y = -8;
    // The selected flag is set on purpose: it must not reach the file, so _FLAG starts with 1, the
    // inverted-display flag alone.
    d.flagsA = kSliderDisplayInverted | kSliderSelected;
    d.displayFormat = kFormatAngle;
    d.decimalPlaces = 1;
    // Stored with four decimals, as 29.5000. A value needing more decimals would not survive the
    // exact comparison in the round trip.
    d.unitsPerDegree = 29.5;
    d.font.height = -12;
    d.font.width = 5;
    d.font.escapement = 7;  // not stored: escapement comes back equal to orientation
    d.font.orientation = 9;
    d.font.weight = 700;
    d.font.italic = 1;
    d.font.strikeOut = 1;
    d.font.charSet = 128;
    d.font.outPrecision = 3;
    d.font.clipPrecision = 2;
    d.font.quality = 4;
    d.font.pitchAndFamily = 49;
    d.font.faceName = u"MS ゴシック";
    d.textColor = Rgb(255, 128, 0);
    d.textBackColor = Rgb(1, 2, 3);
    d.attribute = kAttrRight;
    d.partner = 11;
    d.flagsB = kSliderShowName | kSliderSignInverted;
    // The limits and the step sit at the ends of their 16-bit ranges, signed for the limits and
    // unsigned for the step, so a wrong width or sign shows up in the text.
    d.lowerLimit = -32768;
    d.upperLimit = 32767;
    d.step = 65535;
    d.name = u"右ひざ";
    d.upperText = u"伸";
    d.lowerText = u"曲";
    return d;
}

TEST(SliderFileWrite, WritesTheWindowLinesAndSixtyFourBlocksByteForByte) {
    SliderSet sliders;
    sliders.window = {0.55, -1, 1024, 700};
    sliders.defs[0] = Knee();
    auto file = TextOpenMemory();
    WriteSliderRecords(*file, sliders);

    // The order inside _FONT is not that of the struct: after height and width come orientation
    // (9), quality (4), pitch and family (49), character set (128), the two precisions (3, 2),
    // both colours, weight (700), the style sum and the face name. The style 5 stands for italic
    // and strike-out together, with underline off.
    std::string expected =
        "_CENTER_BAR:[0.550000]-[-1]\n"
        "_WINDOW_SIZW:[1024]-[700]\n\n"
        "_NUMBER:[00]\n"
        "_AXISNAME:[[右ひざ]]\n"
        "_POSITION:[120]-[-8]\n"
        "_MESSAGE:[[伸]]-[[曲]]\n"
        "_FONT:[-12]-[5]-[9]-[4]-[49]-[128]-[3]-[2]-[255,128,0]-[1,2,3]-[700]-[5]-[[MS ゴシック]]\n"
        "_PAIR:[2]-[11]\n"
        "_PUTSTYLE:[2]-[1]-[29.5000]\n"
        "_DIVISION:[-32768]-[32767]-[65535]\n"
        "_FLAG:[1]-[12]\n\n";
    // Axis 0 is spelled out above, so the loop starts at 1. Untouched axes are written too, which
    // keeps the file at 64 blocks.
    for (int axis = 1; axis < AXIS_COUNT; ++axis) expected += EmptyBlock(axis);
    EXPECT_EQ(file->bytes(), Utf16File(expected));
}

TEST(SliderFileRoundTrip, KeepsEveryStoredFieldClearsSelectedAndEscapementFollowsOrientation) {
    SliderSet sliders;
    // 0.3125 is 5/16, exact in binary and within the six decimals written, so no rounding enters
    // the comparison.
    sliders.window = {0.3125, -1, 900, 650};
    sliders.defs[5] = Knee();
    // 63 is the last axis, where a loop that stops one short would lose the block. Its own name
    // keeps it from being mistaken for axis 5.
    sliders.defs[63] = Knee();
    sliders.defs[63].name = u"voice";
    auto file = TextOpenMemory();
    WriteSliderRecords(*file, sliders);
    auto in = TextOpenBytes(file->bytes());
    SliderSet back;
    back.defs[7].liveValue = 99;  // runtime fields are cleared by reading too
    ReadSliderRecords(*in, back);

    EXPECT_DOUBLE_EQ(back.window.splitRatio, 0.3125);
    EXPECT_EQ(back.window.motionAreaMinimised, -1);
    EXPECT_EQ(back.window.clientWidth, 900);
    EXPECT_EQ(back.window.clientHeight, 650);
    EXPECT_EQ(back.defs[7].liveValue, 0);
    for (int axis : {5, 63}) {
        SCOPED_TRACE(axis);
        // The expected copy takes on the two changes a trip through the file makes; the other
        // stored fields are compared as they were.
        SliderDef want = sliders.defs[axis];
        want.flagsA &= ~kSliderSelected;
        want.font.escapement = want.font.orientation;
        const SliderDef& got = back.defs[axis];
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.flagsA, want.flagsA);
        EXPECT_FALSE(got.selected());
        EXPECT_EQ(got.displayFormat, want.displayFormat);
        EXPECT_EQ(got.decimalPlaces, want.decimalPlaces);
        EXPECT_DOUBLE_EQ(got.unitsPerDegree, want.unitsPerDegree);
        EXPECT_EQ(got.font.height, want.font.height);
        EXPECT_EQ(got.font.width, want.font.width);
        EXPECT_EQ(got.font.escapement, want.font.escapement);
        EXPECT_EQ(got.font.orientation, want.font.orientation);
        EXPECT_EQ(got.font.weight, want.font.weight);
        EXPECT_EQ(got.font.italic, want.font.italic);
        EXPECT_EQ(got.font.underline, want.font.underline);
        EXPECT_EQ(got.font.strikeOut, want.font.strikeOut);
        EXPECT_EQ(got.font.charSet, want.font.charSet);
        EXPECT_EQ(got.font.outPrecision, want.font.outPrecision);
        EXPECT_EQ(got.font.clipPrecision, want.font.clipPrecision);
        EXPECT_EQ(got.font.quality, want.font.quality);
        EXPECT_EQ(got.font.pitchAndFamily, want.font.pitchAndFamily);
        EXPECT_EQ(got.font.faceName, want.font.faceName);
        EXPECT_EQ(got.textColor, want.textColor);
        EXPECT_EQ(got.textBackColor, want.textBackColor);
        EXPECT_EQ(got.attribute, want.attribute);
        EXPECT_EQ(got.partner, want.partner);
        EXPECT_EQ(got.flagsB, want.flagsB);
        EXPECT_EQ(got.lowerLimit, want.lowerLimit);
        EXPECT_EQ(got.upperLimit, want.upperLimit);
        EXPECT_EQ(got.step, want.step);
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.upperText, want.upperText);
        EXPECT_EQ(got.lowerText, want.lowerText);
    }
}

TEST(SliderFileRead, WindowLinesOnlyGiveClearedDefinitions) {
    SliderSet old;
    // Axis 3 starts out filled, so the loop below fails if reading merely leaves unmentioned axes
    // alone.
    old.defs[3] = Knee();
    SliderSet s =
        ReadBytesAsSliders("_CENTER_BAR:[0.700000]-[0]\n_WINDOW_SIZW:[800]-[600]\n\n", old);
    EXPECT_DOUBLE_EQ(s.window.splitRatio, 0.7);
    EXPECT_EQ(s.window.clientWidth, 800);
    for (const SliderDef& d : s.defs) {
        EXPECT_EQ(d.x, 0);
        EXPECT_EQ(d.y, 0);
        EXPECT_EQ(d.displayFormat, kFormatDecimal);
        EXPECT_EQ(d.lowerLimit, 0);
        EXPECT_EQ(d.upperLimit, 0);
        EXPECT_EQ(d.step, 0);
        EXPECT_TRUE(d.enabled());
        EXPECT_EQ(d.flagsB & kSliderAbsolute, 0);
        EXPECT_TRUE(d.name.empty());
    }
}

TEST(SliderFileRead, WindowValuesTheFileLacksKeepTheirDefaults) {
    SliderSet s = ReadBytesAsSliders("_NUMBER:[00]\n_AXISNAME:[[a]]\n");
    EXPECT_DOUBLE_EQ(s.window.splitRatio, 0.6);
    EXPECT_EQ(s.window.motionAreaMinimised, 0);
    EXPECT_EQ(s.window.clientWidth, 880);
    EXPECT_EQ(s.window.clientHeight, 640);
}

TEST(SliderFileRead, BlocksOutsideTheAxisRangeAreSkippedUpToTheNextValidNumber) {
    // 64 is one past the last axis and -1 is below the first. Their lines must be dropped, not
    // credited to axis 2, which was the last valid one before them.
    SliderSet s = ReadBytesAsSliders(
        "_AXISNAME:[[before any number]]\n"
        "_NUMBER:[02]\n_AXISNAME:[[two]]\n"
        "_NUMBER:[64]\n_AXISNAME:[[sixty-four]]\n_POSITION:[5]-[5]\n"
        "_NUMBER:[-1]\n_AXISNAME:[[minus]]\n"
        "_NUMBER:[03]\n_POSITION:[7]-[8]\n"
        // Lines of a block may come in any order; the axis stays until the next number.
        "_FLAG:[0]-[1]\n_AXISNAME:[[three]]\n");
    EXPECT_EQ(s.defs[0].name, u"");
    EXPECT_EQ(s.defs[2].name, u"two");
    // Would be 5 if the position from block 64 had gone to axis 2.
    EXPECT_EQ(s.defs[2].x, 0);
    EXPECT_EQ(s.defs[3].name, u"three");
    EXPECT_EQ(s.defs[3].x, 7);
    EXPECT_EQ(s.defs[3].y, 8);
    EXPECT_FALSE(s.defs[3].enabled());
    // Runs up to axis 63, so a number 64 clamped to the last axis would be caught as well.
    for (int axis = 4; axis < AXIS_COUNT; ++axis) EXPECT_EQ(s.defs[axis].name, u"");
}

TEST(SliderFileRead, FieldRulesOfTheAxisKeys) {
    SliderSet s = ReadBytesAsSliders(
        // Several keys on one line: each takes its fields from where it stands.
        "_NUMBER:[01]-_PAIR:[3]-[0]-_DIVISION:[70000]-[-70000]-[-1]\n"
        "_AXISNAME:[[ABCDEFGHIJKLMNOPQ]]-_MESSAGE:[[1234567890]]-[[x]]\n"
        "_POSITION:[12345678901]-[12abc]\n"
        "_FONT:[1]-[2]-[3]-[260]-[5]-[6]-[7]-[8]-[255,128,0]-[0,0,256]-[9]-[5]-"
        "[[0123456789012345678901234567890123]]\n"
        "_PUTSTYLE:[3]-[x]\n");
    const SliderDef& d = s.defs[1];
    EXPECT_EQ(d.attribute, 3);
    EXPECT_EQ(d.partner, 0);
    // Limits keep their low 16 bits instead of saturating: 70000 - 65536 gives 4464, and -70000
    // gives -4464. For the unsigned step below, -1 becomes 65535.
    EXPECT_EQ(d.lowerLimit, static_cast<int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(d.upperLimit, static_cast<int16_t>(-70000 & 0xFFFF));
    EXPECT_EQ(d.step, 65535);
    // Seventeen letters are cut to fifteen; the message texts are cut to nine characters and the
    // face name to 31.
    EXPECT_EQ(d.name, u"ABCDEFGHIJKLMNO");
    EXPECT_EQ(d.upperText, u"123456789");
    EXPECT_EQ(d.lowerText, u"x");
    EXPECT_EQ(d.x, 1234567890);  // the field is cut to ten characters first
    // Parsing stops at the first character that is no digit, so "12abc" still counts as 12.
    EXPECT_EQ(d.y, 12);
    EXPECT_EQ(d.font.escapement, 3);
    EXPECT_EQ(d.font.orientation, 3);
    EXPECT_EQ(d.font.quality, 4);  // low byte of 260
    // Red is the low byte: 255 + 128 * 256 = 33023.
    EXPECT_EQ(d.textColor, 33023u);
    EXPECT_EQ(d.textBackColor, 0u);  // 256 keeps its low byte
    EXPECT_EQ(d.font.italic, 1);
    EXPECT_EQ(d.font.underline, 0);
    EXPECT_EQ(d.font.strikeOut, 1);
    EXPECT_EQ(d.font.faceName.size(), 31u);
    EXPECT_EQ(d.displayFormat, 3);
    EXPECT_EQ(d.decimalPlaces, 0);            // bad number
    EXPECT_DOUBLE_EQ(d.unitsPerDegree, 0.0);  // missing field
}

TEST(SliderFileProgram, ReadsTheProjectsFileAndWritesTavoSld) {
    TempDir dir;
    test::ScriptedHost host;
    Program program(host, dir.path());
    program.project.projectFolder = dir.path();
    // Backslash and capitals differ from the path created on disk below, so the lookup has to
    // translate the separator and ignore case.
    program.project.sliderSettingsFile = u"Other\\Sliders.INI";
    std::filesystem::create_directories(dir / "other");
    WriteBytes(dir / "other" / "sliders.ini",
               Utf16File("_WINDOW_SIZW:[1000]-[720]\n_NUMBER:[00]\n_AXISNAME:[[head]]\n"));
    ASSERT_TRUE(ReadSliderFile(program));
    EXPECT_EQ(program.sliders.window.clientWidth, 1000);
    EXPECT_EQ(program.sliders.defs[0].name, u"head");

    program.sliders.defs[0].flagsA |= kSliderSelected;
    ASSERT_TRUE(WriteSliderFile(program));
    SliderSet back;
    // Writing goes to tavo_sld.ini in the project folder, whatever file the settings were read
    // from. The overload taking a path reads it back without using the project's setting.
    ASSERT_TRUE(ReadSliderFile(dir / "tavo_sld.ini", back));
    EXPECT_EQ(back.defs[0].name, u"head");
    EXPECT_FALSE(back.defs[0].selected());

    program.project.sliderSettingsFile = u"missing.ini";
    // A successful read clears the definitions first, so this name survives only if a file that
    // cannot be opened is noticed before anything is cleared.
    program.sliders.defs[0].name = u"kept";
    EXPECT_FALSE(ReadSliderFile(program));
    EXPECT_EQ(program.sliders.defs[0].name, u"kept");
}

TEST(SliderFileProgram, FailedWriteIsReportedAndKeepsTheOldFile) {
    TempDir dir;
    test::ScriptedHost host;
    Program program(host, dir.path());
    EXPECT_FALSE(WriteSliderFile(program));  // no project yet: nothing written anywhere
    program.project.projectFolder = dir.path();
    // A directory holding the target name makes the write fail even when the tests run as root,
    // which a read-only folder would not.
    std::filesystem::create_directories(dir / "tavo_sld.ini");
    EXPECT_FALSE(WriteSliderFile(program));
    // An empty directory is easy to delete, so this also shows that the target is not removed
    // ahead of a write that then fails.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "tavo_sld.ini"));
}

}  // namespace
}  // namespace pelvano
