// Feeds arbitrary bytes to the display settings reader, then checks that what it read is
// written and read back unchanged. Skins are looked up in folders that do not exist and no
// decoder is set, so every skin load fails through its normal path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/display_settings.h"
#include "shell/program.h"

namespace {

class SilentHost : public pelvano::Host {
public:
    pelvano::MsgAnswer ShowMessageBox(pelvano::MessageId, std::u16string_view, pelvano::MsgIcon,
                                      pelvano::MsgButtons, pelvano::MsgOwner) override {
        return pelvano::MsgAnswer::Ok;
    }
};

constexpr const char* kNowhere = "/nonexistent-pelvano-fuzz";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    SilentHost host;
    Program program(host, kNowhere);
    program.project.projectFolder = kNowhere;

    auto in = TextOpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    ReadDisplaySettingsFrom(program, *in);
    const int32_t flags = program.edit.flags.load();
    const std::string written = DisplaySettingsBytes(program.display, flags);

    Program again(host, kNowhere);
    again.project.projectFolder = kNowhere;
    auto back = TextOpenBytes(written);
    ReadDisplaySettingsFrom(again, *back);
    if (DisplaySettingsBytes(again.display, again.edit.flags.load()) != written) {
        __builtin_trap();
    }
    return 0;
}
