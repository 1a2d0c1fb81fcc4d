// The expansion-device dialogs' rules: list rows, the add/change dialog with its RAM check and
// cancel point, the detail dialogs' defaults, checks and messages, the live texts, and "適用"
// writing the device table into board RAM.
#include "board/device_editor.h"

#include <gtest/gtest.h>

#include "board/memory_map.h"
#include "board_fixture.h"

namespace pelvano {
namespace {

using test::BoardLinkTest;

// Every test edits the fixture's own working copy through the dialogs' editor classes, as a user
// would. Messages end up in host, where tests compare the ids. Peek reads the virtual board to see
// what was really written.
class DeviceEditorTest : public BoardLinkTest {
protected:
    // Adds a device of `type` with its defaults through dialogs 147 and its detail dialog.
    bool AddThroughDialogs(uint16_t type) {
        // An empty index means the table has no free entry. The row exists in the table but is
        // still blank until the detail dialog commits into it.
        const std::optional<int> index = AddDevice(working);
        if (!index) return false;
        DeviceEntryEditor entry(program, working, *index);
        // The type must be one of KnownDeviceTypes(), since the search stops only on a match.
        int item = 0;
        while (KnownDeviceTypes()[item].type != type) ++item;
        entry.SetTypeIndex(item);
        const std::optional<uint16_t> detailType = entry.DetailType();
        EXPECT_EQ(detailType, type);
        // The detail editor gets a pointer to the entry editor because applying in the details
        // also moves that editor's cancel point.
        DeviceDetailEditor detail(program, working, *index, type, &entry);
        bool ok = false;
        // Commit returns the error, or nothing when the form was accepted, hence the negation.
        // Each form goes back unchanged, so the device keeps its defaults.
        if (type == kDeviceGyro || type == kDeviceAnalogIn) ok = !detail.Commit(detail.Analog());
        if (type == kDeviceLedDriver) ok = !detail.Commit(detail.Led());
        if (type == kDeviceDigitalIo) ok = !detail.Commit(detail.Digital());
        entry.DetailEnded(ok);
        EXPECT_TRUE(entry.okEnabled());
        // Ok returns false when the table would no longer fit in RAM. Cancel then has to follow,
        // or the refused device would stay in the working copy and be counted.
        if (entry.Ok()) return true;
        entry.Cancel();
        return false;
    }

    // The settings being edited, apart from program.rom, which takes over a device when it is
    // applied to the board.
    RomSettings working;
};

TEST_F(DeviceEditorTest, ListRowsAndButtons) {
    ASSERT_TRUE(AddThroughDialogs(kDeviceGyro));
    ASSERT_TRUE(AddThroughDialogs(kDeviceDigitalIo));
    // Stored directly, since the type list of the dialog does not offer this type.
    working.devices[2] = DefaultDevice(0x0300);  // a type we have no dialog for
    std::vector<DeviceListRow> rows = DeviceListRows(program, working);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].type, u"KB-QD510(ジャイロ/加速度センサ)");
    EXPECT_EQ(rows[0].busAddress, u"0x90");
    EXPECT_EQ(rows[0].statusVariable, u"128");
    EXPECT_EQ(rows[1].type, u"KB-QD570(デジタル入出力)");
    EXPECT_EQ(rows[2].type, u"未定義のデバイス");

    // The undefined device opens no details (message 208) and so can never be OK-ed.
    DeviceEntryEditor undefined(program, working, 2);
    // One past the four known types, whose indexes are 0 to 3, stands for an unknown type.
    EXPECT_EQ(undefined.typeIndex(), 4);
    host.ClearMessages();
    EXPECT_FALSE(undefined.DetailType());
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgDeviceNotSupported});
    EXPECT_FALSE(undefined.okEnabled());

    // The move returns the row's new index, so a caller can keep the device selected. The digital
    // device drops to row 2.
    EXPECT_EQ(MoveDeviceUp(working, 2), 1);
    EXPECT_EQ(DeviceListRows(program, working)[1].type, u"未定義のデバイス");
    // Deleting closes the gap, so row 0 is the next device each time and three calls empty the
    // list.
    DeleteDevice(working, 0);
    DeleteDevice(working, 0);
    DeleteDevice(working, 0);
    EXPECT_TRUE(DeviceListRows(program, working).empty());
}

TEST_F(DeviceEditorTest, RamCheckRefusesTheTenthGyro) {
    // Each gyro counts as 52 bytes, its record of 46 plus 6, so nine take 468 and still fit.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(AddThroughDialogs(kDeviceGyro)) << i;
    host.ClearMessages();
    EXPECT_FALSE(AddThroughDialogs(kDeviceGyro));  // 10 x 52 = 520 bytes
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgDeviceRamFull});
    // The refused tenth entry was blanked again by Cancel in AddThroughDialogs.
    EXPECT_EQ(PresentDeviceCount(working), 9);
}

TEST_F(DeviceEditorTest, CancelRestoresTheEntryAsOpenedOrLastApplied) {
    ASSERT_TRUE(AddThroughDialogs(kDeviceGyro));
    const DeviceEntry before = working.devices[0];
    DeviceEntryEditor entry(program, working, 0);
    {
        DeviceDetailEditor detail(program, working, 0, kDeviceGyro, &entry);
        AnalogForm f = detail.Analog();
        // Index 2 in the gyro's address list 0x90, 0x92, 0x94 and so on.
        f.common.busIndex = 2;
        ASSERT_FALSE(detail.Commit(f));
    }
    // Commit writes into the working copy at once, before the entry dialog is OK-ed, which is why
    // Cancel must be able to undo it.
    EXPECT_EQ(working.devices[0].busAddress, 0x94);
    entry.Cancel();
    EXPECT_EQ(working.devices[0], before);

    // "適用" in the details moves the cancel point and reaches the board.
    DeviceDetailEditor detail(program, working, 0, kDeviceGyro, &entry);
    AnalogForm f = detail.Analog();
    f.common.busIndex = 1;
    f.variables[0] = 150;
    // Commit comes first because ApplyToBoard takes no form and sends what the working copy holds.
    ASSERT_FALSE(detail.Commit(f));
    host.ClearMessages();
    EXPECT_TRUE(detail.ApplyToBoard());
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgDeviceAppliedToRam});
    // Cancel now goes back to the applied state with 0x92, not to the 0x90 the entry was opened
    // with.
    entry.Cancel();
    EXPECT_EQ(working.devices[0].busAddress, 0x92);
    EXPECT_EQ(program.rom.devices[0], working.devices[0]);
    // The pointer cell holds the address of the first record. A record starts with its size at
    // offset 0, type at 2 and bus address at 4, and its parameters follow from offset 6.
    const uint32_t table = PeekU32(board::kDeviceTablePointer);
    EXPECT_EQ(PeekU16(table), 46);  // size: 6 + 40 parameters
    EXPECT_EQ(PeekU16(table + 2), kDeviceGyro);
    EXPECT_EQ(Peek(table + 4, 1)[0], 0x92);
    EXPECT_EQ(Peek(table + 6, 1)[0], 150);
    // The size includes the 6-byte header, so it is also the distance to the next record, here a
    // zero size.
    EXPECT_EQ(PeekU16(table + 46), 0);  // the end of the table
}

TEST_F(DeviceEditorTest, DetailChecksSelectTheFirstBadField) {
    ASSERT_TRUE(AddThroughDialogs(kDeviceAnalogIn));
    DeviceDetailEditor analog(program, working, 0, kDeviceAnalogIn, nullptr);
    struct AnalogCase {
        int channel;
        bool gain;
        std::u16string text;
        MessageId message;
    };
    // The numbers lie one step outside the signed 16-bit range of -32768 to 32767. Channel 7 is
    // the last of the eight.
    const AnalogCase analogCases[] = {{3, false, u"12a", kMsgNotANumber},
                                      {7, true, u"32768", kMsgOutOfRange},
                                      {0, false, u"-32769", kMsgOutOfRange}};
    for (const AnalogCase& c : analogCases) {
        // A fresh form each round leaves the field of this case as the only bad one.
        AnalogForm f = analog.Analog();
        (c.gain ? f.gains : f.offsets)[c.channel] = c.text;
        host.ClearMessages();
        const auto error = analog.Commit(f);
        ASSERT_TRUE(error);
        // Commit shows the message itself; the returned field tells the dialog which input to
        // select.
        EXPECT_EQ(host.messageIds(), std::vector<MessageId>{c.message});
        EXPECT_EQ(error->field,
                  (DeviceField{c.gain ? DeviceField::Gain : DeviceField::Offset, c.channel}));
    }
    AnalogForm noBus = analog.Analog();
    // An index of -1 means that no bus address is selected.
    noBus.common.busIndex = -1;
    EXPECT_EQ(analog.Commit(noBus)->message, kMsgDeviceBusMissing);

    working.devices[1] = DefaultDevice(kDeviceLedDriver);
    DeviceDetailEditor led(program, working, 1, kDeviceLedDriver, nullptr);
    struct LedCase {
        int line;
        LedLineForm form;
        MessageId message;
        DeviceField::Kind kind;
    };
    // The texts are base, K, lower and upper limit. K must fit a signed 16-bit value and the
    // limits one byte, 0 to 255. With limits 200 and 100 both are in range, and the lower one is
    // reported.
    const LedCase ledCases[] = {
        {0, {u"b", u"4096", u"0", u"255"}, kMsgLedNotNumeric, DeviceField::Base},
        {1, {u"0", u"40000", u"0", u"255"}, kMsgLedRange, DeviceField::K},
        {0, {u"0", u"4096", u"0", u"256"}, kMsgLedLimitRange, DeviceField::UpperLimit},
        {1, {u"0", u"4096", u"-1", u"255"}, kMsgLedLimitRange, DeviceField::LowerLimit},
        {0, {u"0", u"4096", u"200", u"100"}, kMsgLedLimitsReversed, DeviceField::LowerLimit},
    };
    for (const LedCase& c : ledCases) {
        LedForm f = led.Led();
        // The lines are checked only while the formula is on, so without this each bad case would
        // pass.
        f.formula = true;
        f.lines[c.line] = c.form;
        host.ClearMessages();
        const auto error = led.Commit(f);
        ASSERT_TRUE(error);
        EXPECT_EQ(host.messageIds(), std::vector<MessageId>{c.message});
        EXPECT_EQ(error->field, (DeviceField{c.kind, c.line}));
    }
    // Empty fields count as 0; reversed limits pass while the upper one is 0; the formula
    // makes the record 24 bytes, without it 12.
    LedForm f = led.Led();
    f.formula = true;
    f.lines[0] = {u"", u"", u"9", u"0"};
    ASSERT_FALSE(led.Commit(f));
    EXPECT_EQ(working.devices[1].size, 24);
    EXPECT_EQ(GetLedDriver(working.devices[1]).lines[0], (LedFormulaLine{0, 0, 9, 0}));
    f.formula = false;
    // This text would give kMsgLedNotNumeric if the formula were still on.
    f.lines[0].base = u"not checked without the formula";
    ASSERT_FALSE(led.Commit(f));
    EXPECT_EQ(working.devices[1].size, 12);
}

TEST_F(DeviceEditorTest, LiveTexts) {
    working.devices[0] = DefaultDevice(kDeviceDigitalIo);
    DeviceDetailEditor digital(program, working, 0, kDeviceDigitalIo, nullptr);
    // The status variable comes first, then one variable for each bank. Values in a reading are
    // matched by this position.
    EXPECT_EQ(digital.LiveVariables(), (std::vector<int>{135, 136, 137}));
    LiveReading reading{true, {135, 136, 137}, {0, 0xA5, 0x10F}};
    EXPECT_EQ(digital.ConnectionText(reading), u"OK");
    EXPECT_EQ(digital.BankText(reading, 0), u"0xa5:1010_0101");
    EXPECT_EQ(digital.BankText(reading, 1), u"0x0f:0000_1111");  // the low byte
    // Status 0 means connected; a nonzero status reads as NG.
    reading.values[0] = 3;
    EXPECT_EQ(digital.ConnectionText(reading), u"NG");
    // The old values are still in the reading, but without an answer none of them may be shown.
    reading.answered = false;
    EXPECT_EQ(digital.ConnectionText(reading), u"読み取れません");
    EXPECT_EQ(digital.BankText(reading, 0), u"--------");

    working.devices[1] = DefaultDevice(kDeviceGyro);
    SetAnalogChannel(working.devices[1], 1, {0, 2048, 256});
    // As with a channel, variable 0 means none is assigned, so there is no status to judge and the
    // text is neither OK nor NG.
    working.devices[1].statusVariable = 0;
    DeviceDetailEditor gyro(program, working, 1, kDeviceGyro, nullptr);
    // Channel c reads position c + 1, after the status. Unused channels keep their place, so
    // channel 4 finds 77 at position 5.
    const LiveReading values{true, gyro.LiveVariables(), {0, -120, 0, 4000, 0, 77, 9, 0, 0}};
    EXPECT_EQ(gyro.ConnectionText(values), u"--");
    EXPECT_EQ(gyro.ChannelText(values, 0), u"-120");
    EXPECT_EQ(gyro.ChannelText(values, 1), u"--------");  // variable 0: channel not used
    EXPECT_EQ(gyro.ChannelText(values, 4), u"77");
}

}  // namespace
}  // namespace pelvano
