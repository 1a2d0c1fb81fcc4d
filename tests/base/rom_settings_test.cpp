// The CPU/ROM settings file "tavo_rom.ini": exact bytes, round trips, odd files.
#include "base/rom_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/text.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

using test::TempDir;
using test::Utf16File;

// Fills the fields with values near their limits or different per index, so that a lost sign, a
// narrowed type or swapped entries spoil the round trip.
RomSettings Sample() {
    RomSettings s;
    s.masterClock = 8000;
    s.batteryAlarm = 6000;
    s.batteryShutdown = 5500;
    s.voiceVariable = 63;
    s.voiceOutput = 1;
    s.amplifier = 0x82;
    s.bootTimer = -5;
    for (int k = 0; k < kInterpolationAxes; ++k) s.interpolation[k] = static_cast<uint8_t>(k % 5);
    for (int k = 0; k < kServoOutputCount; ++k) {
        ServoOutput& out = s.servoOutputs[k];
        out.name = u"右肩" + Ascii(std::to_string(k));
        out.v0 = static_cast<uint8_t>(k);
        out.v1 = 200;
        out.v2 = 255;
        out.powerOnDelay = static_cast<uint8_t>(k + 1);
        // Runs from 60000 down to 59971, above the signed 16-bit range, so the base has to be read
        // as unsigned.
        out.base = static_cast<uint16_t>(60000 - k);
        out.lowerLimit = -32768;
        out.upperLimit = 32767;
        out.pwmCoefficient = -1200;
        out.xCoefficient = 256;
    }
    DeviceEntry& gyro = s.devices[0];
    gyro.present = 1;
    gyro.type = 0x0100;
    // The size counts six more than the parameters: 46 here for 40 values, 12 for the six of the
    // next device. It decides how many parameters are written.
    gyro.size = 46;
    gyro.busAddress = 0x90;
    gyro.statusVariable = 128;
    for (int k = 0; k < 40; ++k) gyro.parameters[k] = static_cast<uint8_t>(k * 6);
    DeviceEntry& led = s.devices[1];
    led.present = 1;
    led.type = 0x0400;
    led.size = 12;
    led.busAddress = 0xC2;
    led.statusVariable = 134;
    // The two closing zeros are real parameters, kept because the size of 12 covers them.
    led.parameters = {0, 33, 0, 34, 0, 0};
    return s;
}

TEST(RomSettingsFile, WritesTheExactLinesInOrder) {
    RomSettings s;
    s.masterClock = 8000;
    s.batteryAlarm = 6000;
    s.batteryShutdown = 5500;
    s.voiceOutput = 1;
    s.amplifier = 131;
    s.voiceVariable = 40;
    s.bootTimer = 100;
    s.interpolation.fill(1);
    s.interpolation[63] = 4;
    // The initialiser gives the upper limit 300 before the lower limit -300, while the MOTOR_LIMIT
    // line has the lower one first.
    s.servoOutputs[0] = {u"HEAD", 1, 2, 3, 10, 4000, 300, -300, 1500, -256};
    // Here the size 8 stands before the type 0x0700; in the file the type comes first. Size 8
    // leaves two parameters, 136 and 137.
    s.devices[0] = {1, 8, 0x0700, 0x42, 135, {136, 137}};
    s.devices[2].present = 1;  // after an absent entry: not written

    // The lower-case l in INTERPOlATION_SETTING is part of the key and must stay, as the reading
    // tests use the same spelling. VOICE_SETTING holds output, amplifier and variable in that
    // order.
    std::string expected =
        "MASTER_CLOCK:[8000]\n"
        "BATTERY_SETTING:[6.0000]-[5.5000]\n"
        "VOICE_SETTING:[1]-[131]-[40]\n"
        "BOOTTIMER:[100]\n"
        "INTERPOlATION_SETTING:[";
    for (int k = 0; k < 63; ++k) expected += "1,";
    expected += "4]\n\n";
    expected +=
        "MOTORNAME:[[HEAD]]\n"
        "MOTOR_VARINDEX:[1]-[2]-[3]\n"
        "MOTOR_LIMIT:[-300]-[300]\n"
        "MOTOR_PWON_DELAY:[10]\n"
        "MOTOR_COEFFICIENT:[1500]-[-256]\n"
        "MOTOR_BASE:[4000]\n\n";
    // Motor blocks are written for unused outputs too, with an empty name and zeros, whereas
    // devices stop at the first absent entry.
    for (int k = 1; k < kServoOutputCount; ++k) {
        expected +=
            "MOTORNAME:[[]]\nMOTOR_VARINDEX:[0]-[0]-[0]\nMOTOR_LIMIT:[0]-[0]\n"
            "MOTOR_PWON_DELAY:[0]\nMOTOR_COEFFICIENT:[0]-[0]\nMOTOR_BASE:[0]\n\n";
    }
    expected +=
        "\n"
        "_QD_DEVICE_TYPE:[0x0700]\n"
        "_QD_DEVICE_SIZE:[8]\n"
        "_QD_DEVICE_BUSADDR:[0x0042]\n"
        "_QD_DEVICE_VALUEINDEX:[135]\n"
        "_QD_DEVICE_PARAMETER:[136,137]\n\n";

    TempDir dir;
    ASSERT_TRUE(WriteRomSettingsFile(dir / "tavo_rom.ini", s));
    EXPECT_EQ(test::ReadBytes(dir / "tavo_rom.ini"), Utf16File(expected));
}

TEST(RomSettingsFile, RoundTripKeepsEveryFieldTheFileHolds) {
    TempDir dir;
    RomSettings s = Sample();
    ASSERT_TRUE(WriteRomSettingsFile(dir / "tavo_rom.ini", s));
    RomSettings back;
    back.firmwareBuild = 77;  // the reader starts from a cleared record
    ASSERT_TRUE(ReadRomSettingsFile(dir / "tavo_rom.ini", back));
    EXPECT_EQ(back, s);
}

TEST(RomSettingsFile, BatteryVoltsRoundTripToTheSameMillivolts) {
    RomSettings s;
    ReadRomSettingsBytes(Utf16File("BATTERY_SETTING:[6.0000]-[5.5000]\n"), s);
    EXPECT_EQ(s.batteryAlarm, 6000);
    EXPECT_EQ(s.batteryShutdown, 5500);
    // The first two bytes of Utf16File are the byte order mark. It stands only at the start of a
    // file, so it is cut off before the line is looked for further inside.
    EXPECT_NE(
        RomSettingsFileBytes(s).find(Utf16File("BATTERY_SETTING:[6.0000]-[5.5000]\n").substr(2)),
        std::string::npos);
    // Every millivolt value survives a save and a load (plain truncation loses 1 mV for many,
    // 1001 among them).
    for (uint16_t mv : {1001, 4601, 65535}) {
        RomSettings one;
        one.batteryAlarm = mv;
        RomSettings back;
        ReadRomSettingsBytes(RomSettingsFileBytes(one), back);
        EXPECT_EQ(back.batteryAlarm, mv);
    }
    // Goes through the whole 16-bit range, with text in the form the writer uses: 1001 becomes
    // "1.0010".
    for (int mv = 0; mv <= 65535; ++mv) {
        char line[64];
        std::snprintf(line, sizeof line, "BATTERY_SETTING:[%.4f]-[0]\n", mv * 0.001);
        RomSettings back;
        ReadRomSettingsBytes(Utf16File(line), back);
        // Stops at the first wrong value instead of reporting up to 65536 of them.
        ASSERT_EQ(back.batteryAlarm, mv);
    }
    // Fractions of a millivolt are cut, out-of-range values held to the word.
    ReadRomSettingsBytes(Utf16File("BATTERY_SETTING:[4.6019]-[99]\n"), s);
    EXPECT_EQ(s.batteryAlarm, 4601);
    EXPECT_EQ(s.batteryShutdown, 65535);
    // Both numbers lie outside the 16-bit range, where a direct cast from double is undefined in
    // C++, so the limits have to be applied before the conversion.
    ReadRomSettingsBytes(Utf16File("BATTERY_SETTING:[-1]-[1e300]\n"), s);
    EXPECT_EQ(s.batteryAlarm, 0);
    EXPECT_EQ(s.batteryShutdown, 65535);
}

TEST(RomSettingsFile, MissingFieldsAndShortListsReadAsZero) {
    RomSettings s;
    ReadRomSettingsBytes(Utf16File("VOICE_SETTING:[1]\n"
                                   "INTERPOlATION_SETTING:[2,3,4]\n"
                                   "MASTER_CLOCK:\n"
                                   "MOTORNAME:[[ABCDEFGHIJKLMNOPQRS]]\n"
                                   "MOTOR_LIMIT:[-7]\n"
                                   "_QD_DEVICE_TYPE:[0100]\n"
                                   "_QD_DEVICE_BUSADDR:[0x9]\n"),
                         s);
    EXPECT_EQ(s.voiceOutput, 1);
    EXPECT_EQ(s.amplifier, 0);
    EXPECT_EQ(s.voiceVariable, 0);
    EXPECT_EQ(s.interpolation[0], 2);
    EXPECT_EQ(s.interpolation[2], 4);
    EXPECT_EQ(s.interpolation[3], 0);
    EXPECT_EQ(s.masterClock, 0u);
    // 19 letters are cut to 15, which ends at O.
    EXPECT_EQ(s.servoOutputs[0].name, u"ABCDEFGHIJKLMNO");
    EXPECT_EQ(s.servoOutputs[0].lowerLimit, -7);
    EXPECT_EQ(s.servoOutputs[0].upperLimit, 0);
    // The _QD_DEVICE_TYPE key alone makes the device present, even though its value cannot be
    // read.
    EXPECT_EQ(s.devices[0].present, 1);
    EXPECT_EQ(s.devices[0].type, 0);        // no "0x": no value
    EXPECT_EQ(s.devices[0].busAddress, 0);  // fewer than four digits
}

TEST(RomSettingsFile, KeysBeforeTheirOwnerAndBeyondTheTablesAreIgnored) {
    // No motor or device has been opened yet, so these two lines have no block to go to. If they
    // were given to the first one, its base would start at 5 and its size at 9.
    std::string text = "MOTOR_BASE:[5]\n_QD_DEVICE_SIZE:[9]\n";
    for (int k = 0; k < 31; ++k) {
        text += "MOTORNAME:[[M" + std::to_string(k) + "]]\nMOTOR_BASE:[" + std::to_string(k + 1) +
                "]\n";
    }
    for (int j = 0; j < 33; ++j) {
        text +=
            "_QD_DEVICE_TYPE:[0x0800]\n_QD_DEVICE_VALUEINDEX:[" + std::to_string(j + 100) + "]\n";
    }
    RomSettings s;
    ReadRomSettingsBytes(Utf16File(text), s);
    EXPECT_EQ(s.servoOutputs[0].base, 1);
    EXPECT_EQ(s.servoOutputs[29].name, u"M29");
    // M30 carries the base 31, so the value 30 shows that it did not overwrite the last entry.
    EXPECT_EQ(s.servoOutputs[29].base, 30);  // the 31st block changes nothing
    EXPECT_EQ(s.devices[0].size, 0);
    EXPECT_EQ(PresentDeviceCount(s), 32);
    // The variables count up from 100, so device 31 has 131, and the 33rd device with 132 is
    // dropped.
    EXPECT_EQ(s.devices[31].statusVariable, 131);
}

TEST(RomSettingsFile, OneLineMayFeedSeveralKeys) {
    RomSettings s;
    ReadRomSettingsBytes(
        Utf16File("MOTORNAME:[[A]] MOTOR_BASE:[77] MOTOR_PWON_DELAY:[3] BOOTTIMER:[9]\n"), s);
    EXPECT_EQ(s.servoOutputs[0].name, u"A");
    // Fields are taken from where each key stands.
    EXPECT_EQ(s.servoOutputs[0].base, 77);
    // If fields were counted from the start of the line, this key would meet the values of
    // MOTORNAME and MOTOR_BASE before its own 3.
    EXPECT_EQ(s.servoOutputs[0].powerOnDelay, 3);
    EXPECT_EQ(s.bootTimer, 9);
}

TEST(RomSettingsFile, DeviceRecordsStayWithinTheirCapacity) {
    std::string parameters;
    for (int k = 0; k < 300; ++k) parameters += (k ? "," : "") + std::to_string(k % 10);
    RomSettings s;
    ReadRomSettingsBytes(Utf16File("_QD_DEVICE_TYPE:[0x0100]\n_QD_DEVICE_SIZE:[70000]\n"
                                   "_QD_DEVICE_PARAMETER:[" +
                                   parameters + "]\n"),
                         s);
    // 70000 does not fit in 16 bits either; it is held to the maximum and not wrapped to 4464.
    EXPECT_EQ(s.devices[0].size, kDeviceRecordMax);
    EXPECT_EQ(s.devices[0].parameters[255], 5);
    // The text has 6 at this place, so a zero means that reading stopped after 256 values.
    EXPECT_EQ(s.devices[0].parameters[256], 0);  // at most 256 values are read
    // The limited record has to survive its own save and load unchanged.
    RomSettings back;
    ReadRomSettingsBytes(RomSettingsFileBytes(s), back);
    EXPECT_EQ(back.devices[0], s.devices[0]);
}

TEST(RomSettingsFile, ReadingStopsAtABareEmptyLineAndMissingFileFails) {
    RomSettings s;
    std::string bytes = Utf16File("MASTER_CLOCK:[10]\n");
    // The length is given because the second byte is zero, and a plain literal would end there.
    // The two bytes are one UTF-16 line feed, low byte first.
    bytes += std::string("\n\0", 2);  // LF without CR
    // Drops the byte order mark, as this text is joined on in the middle of the file.
    bytes += Utf16File("BOOTTIMER:[4]\n").substr(2);
    ReadRomSettingsBytes(bytes, s);
    EXPECT_EQ(s.masterClock, 10u);
    EXPECT_EQ(s.bootTimer, 0);

    TempDir dir;
    // Makes the record differ from the default, so the comparison below proves that a failed read
    // clears it.
    s.masterClock = 5;
    EXPECT_FALSE(ReadRomSettingsFile(dir / "absent.ini", s));
    EXPECT_EQ(s, RomSettings{});
    // Writing does not create the missing folder but reports failure.
    EXPECT_FALSE(WriteRomSettingsFile(dir / "no-folder" / "tavo_rom.ini", s));
}

TEST(RomSettingsFile, JsonSummaryListsPresentDevicesOnly) {
    nlohmann::json j = ToJson(Sample());
    EXPECT_EQ(j["masterClock"], 8000);
    // Servo outputs are listed in full, used or not, while only two of the device entries appear.
    EXPECT_EQ(j["servoOutputs"].size(), 30u);
    EXPECT_EQ(j["servoOutputs"][0]["name"], "右肩0");
    ASSERT_EQ(j["devices"].size(), 2u);
    // 40 is the size 46 less six, so the list ends with the parameters the record really holds.
    EXPECT_EQ(j["devices"][0]["parameters"].size(), 40u);
    EXPECT_EQ(j["devices"][1]["busAddress"], 0xC2);
}

}  // namespace
}  // namespace pelvano
