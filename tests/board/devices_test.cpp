// Expansion devices: defaults and parameter layouts per type, and the device table rules.
#include "board/devices.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelvano {
namespace {

// Returns only the parameter bytes in use, as the array behind them is larger. The count is the
// record size less the 6-byte header, for example 46 - 6 = 40 for a gyro.
std::vector<uint8_t> Bytes(const DeviceEntry& d) {
    return {d.parameters.begin(), d.parameters.begin() + d.ParameterCount()};
}

TEST(DeviceTypes, DefaultsGiveTheBoardRecordOfEachType) {
    struct Case {
        uint16_t type;
        MessageId message;
        uint16_t size;
        uint8_t bus;
        uint8_t status;
        std::vector<uint8_t> parameters;
    };
    // Eight variable numbers, then eight 16-bit offsets, then eight 16-bit gains, low byte first:
    // 0x77, 0x06 is 0x0677 = 1655. Variable 0 marks an unused channel.
    std::vector<uint8_t> gyro = {129, 130, 131, 0, 132, 133, 0, 0,
                                 // offsets: 2048 x3, 0, 1655 x2, 0, 0
                                 0x00, 0x08, 0x00, 0x08, 0x00, 0x08, 0, 0, 0x77, 0x06, 0x77, 0x06,
                                 0, 0, 0, 0};
    std::vector<uint8_t> analog = {139, 140, 141, 142, 143, 144, 145, 146};
    // Fills bytes 8 to 23 with eight zero offsets, so that the gains appended below start at byte
    // 24.
    analog.resize(24, 0);
    for (int c = 0; c < 8; ++c) {
        gyro.insert(gyro.end(), {0x00, 0x01});  // gain 256
        analog.insert(analog.end(), {0x00, 0x01});
    }
    // The default variables of the four types do not overlap: 128 to 133, 134, 135 to 137 and 138
    // to 146. One device of each type can thus be used without renumbering. The unknown type gets
    // a bare header of 6 bytes.
    const Case cases[] = {
        {kDeviceGyro, kMsgDeviceGyro, 46, 0x90, 128, gyro},
        {kDeviceLedDriver, kMsgDeviceLed, 12, 0xC0, 134, {0, 33, 0, 34, 0, 0}},
        {kDeviceDigitalIo, kMsgDeviceDigital, 14, 0x40, 135, {136, 137, 39, 40, 0, 0, 0xFF, 0xFF}},
        {kDeviceAnalogIn, kMsgDeviceAnalog, 46, 0x92, 138, analog},
        {0x0300, kMsgUndefinedDevice, 6, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DeviceEntry d = DefaultDevice(c.type);
        EXPECT_EQ(d.present, 1);
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(d.busAddress, c.bus);
        EXPECT_EQ(d.statusVariable, c.status);
        EXPECT_EQ(Bytes(d), c.parameters);
        EXPECT_EQ(DeviceTypeMessage(c.type), c.message);
    }
}

TEST(DeviceTypes, BusAddressesOfferedPerType) {
    ASSERT_EQ(KnownDeviceTypes().size(), 4u);
    std::vector<uint8_t> led(FindDeviceType(kDeviceLedDriver)->busAddresses.begin(),
                             FindDeviceType(kDeviceLedDriver)->busAddresses.end());
    // The dialogs store an index into this list, so its order matters: index i stands for 0xC0 + 2
    // * i.
    EXPECT_EQ(led, (std::vector<uint8_t>{0xC0, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC, 0xCE}));
    EXPECT_EQ(FindDeviceType(kDeviceAnalogIn)->busAddresses.size(), 4u);
    EXPECT_EQ(FindDeviceType(kDeviceDigitalIo)->busAddresses.back(), 0x4E);
    // An unknown type gives an empty result, which callers must check before using it.
    EXPECT_FALSE(FindDeviceType(0).has_value());
}

TEST(DeviceLayouts, LedFormulaAddsTwelveBytes) {
    DeviceEntry d = DefaultDevice(kDeviceLedDriver);
    EXPECT_FALSE(GetLedDriver(d).formula);
    LedDriverParameters p = GetLedDriver(d);
    p.formula = true;
    // A line takes six bytes: base and K as signed 16-bit values, low byte first, then one byte
    // for each limit. So -2 becomes FE FF and 4096 becomes 00 10, and two lines grow the record
    // from 12 to 24 bytes.
    p.lines[0] = {-2, 4096, 0, 255};
    p.lines[1] = {300, -1, 16, 200};
    SetLedDriver(d, p);
    EXPECT_EQ(d.size, 24);
    EXPECT_EQ(Bytes(d), (std::vector<uint8_t>{0, 33, 0, 34, 0, 0, 0xFE, 0xFF, 0x00, 0x10, 0, 255,
                                              0x2C, 0x01, 0xFF, 0xFF, 16, 200}));
    EXPECT_EQ(GetLedDriver(d), p);
    p.formula = false;
    SetLedDriver(d, p);
    EXPECT_EQ(d.size, 12);
    // Without the formula the lines are not part of the record, so they read back as defaults even
    // though p still held values when it was stored.
    EXPECT_EQ(GetLedDriver(d).lines[1], LedFormulaLine{});
}

TEST(DeviceLayouts, ChannelsAndBanksReadBackWhatWasStored) {
    DeviceEntry d = DefaultDevice(kDeviceAnalogIn);
    // Channel 7 has its variable at byte 7, its offset at 8 + 2 * 7 = 22 and its gain at 24 + 2 *
    // 7 = 38. The extremes show that the sign survives: -32768 is stored as 00 80.
    SetAnalogChannel(d, 7, {191, -32768, 32767});
    EXPECT_EQ(d.parameters[7], 191);
    EXPECT_EQ(d.parameters[22], 0x00);
    EXPECT_EQ(d.parameters[23], 0x80);
    EXPECT_EQ(d.parameters[38], 0xFF);
    EXPECT_EQ(d.parameters[39], 0x7F);
    EXPECT_EQ(GetAnalogChannel(d, 7), (AnalogChannel{191, -32768, 32767}));
    // The neighbouring channel must keep its defaults.
    EXPECT_EQ(GetAnalogChannel(d, 6), (AnalogChannel{145, 0, 256}));

    DeviceEntry io = DefaultDevice(kDeviceDigitalIo);
    // The banks are interleaved: field f of bank b is at byte 2 * f + b. Bank 1 therefore owns
    // bytes 1, 3, 5 and 7, and bank 0 the even ones.
    SetDigitalBank(io, 1, {150, 255, 0x81, 0x0F});
    EXPECT_EQ(Bytes(io), (std::vector<uint8_t>{136, 150, 39, 255, 0, 0x81, 0xFF, 0x0F}));
    EXPECT_EQ(GetDigitalBank(io, 0), (DigitalBank{136, 39, 0, 0xFF}));
}

RomSettings WithDevices(int count, uint16_t type = kDeviceGyro) {
    RomSettings s;
    for (int j = 0; j < count; ++j) {
        s.devices[j] = DefaultDevice(type);
        // The status variable serves as a tag for the original row, so tests can see where a
        // device went. The highest tag, for row 31, is 159.
        s.devices[j].statusVariable = static_cast<uint8_t>(128 + j);
    }
    return s;
}

TEST(DeviceTable, AddFillsTheFirstFreeEntryUntilThirtyTwo) {
    RomSettings s = WithDevices(2);
    // The entry still counts as free because it is not marked present. AddDevice must blank it, or
    // the old type would show up in the new device.
    s.devices[2].type = 0x0700;  // left over from an earlier entry
    ASSERT_EQ(AddDevice(s), 2);
    EXPECT_EQ(s.devices[2], DeviceEntry{});
    RomSettings full = WithDevices(32, kDeviceLedDriver);
    EXPECT_EQ(AddDevice(full), std::nullopt);
    // A refused add leaves the full table untouched.
    EXPECT_EQ(full, WithDevices(32, kDeviceLedDriver));
}

TEST(DeviceTable, DeleteMovesLaterEntriesUp) {
    RomSettings one = WithDevices(1);
    DeleteDevice(one, 0);
    EXPECT_EQ(PresentDeviceCount(one), 0);

    RomSettings full = WithDevices(32);
    DeleteDevice(full, 1);
    EXPECT_EQ(PresentDeviceCount(full), 31);
    // Tag 130 came from row 2 and 159 from row 31: each later device moved up by one, and the
    // freed last entry is no longer present.
    EXPECT_EQ(full.devices[1].statusVariable, 130);
    EXPECT_EQ(full.devices[30].statusVariable, 159);
    EXPECT_EQ(full.devices[31].present, 0);
    DeleteDevice(full, 31);  // no such row
    EXPECT_EQ(PresentDeviceCount(full), 31);
}

TEST(DeviceTable, MovesStopAtTheFirstAndLastRow) {
    RomSettings s = WithDevices(3);
    // A move returns the row the device is in afterwards, which at either end is the row it
    // started from.
    EXPECT_EQ(MoveDeviceUp(s, 0), 0);
    EXPECT_EQ(MoveDeviceDown(s, 2), 2);
    EXPECT_EQ(s, WithDevices(3));
    // The tags go from 128, 129, 130 to 129, 128, 130, and the move up below makes them 129, 130,
    // 128.
    EXPECT_EQ(MoveDeviceDown(s, 0), 1);
    EXPECT_EQ(s.devices[1].statusVariable, 128);
    EXPECT_EQ(MoveDeviceUp(s, 2), 1);
    EXPECT_EQ(s.devices[1].statusVariable, 130);
    EXPECT_EQ(s.devices[2].statusVariable, 128);
}

TEST(DeviceTable, DialogSpaceCheckCountsSixBytesMorePerDevice) {
    EXPECT_TRUE(DeviceTableFitsRam(WithDevices(9)));                      // 9 x 52 = 468
    // The records alone would take only 10 x 46 = 460 bytes; the 6 extra bytes counted for each
    // device make the tenth one too many.
    EXPECT_FALSE(DeviceTableFitsRam(WithDevices(10)));                    // 10 x 52 = 520
    EXPECT_TRUE(DeviceTableFitsRam(WithDevices(25, kDeviceDigitalIo)));   // 25 x 20 = 500
    EXPECT_FALSE(DeviceTableFitsRam(WithDevices(26, kDeviceDigitalIo)));  // 26 x 20 = 520
    EXPECT_TRUE(DeviceTableFitsRam(RomSettings{}));
}

}  // namespace
}  // namespace pelvano
