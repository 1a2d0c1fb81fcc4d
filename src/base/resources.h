// The resource module: the string table and the user-interface texts, built in (Japanese)
// or from a language library chosen by "tavo_resource.ini".
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pelvano {

class ResourceModule {
public:
    virtual ~ResourceModule() = default;
    // The string-table entry `id`; empty when there is none.
    virtual std::u16string_view Message(int id) const = 0;
    // A menu, dialog or control text by its key (see resources/README.md); empty when none.
    virtual std::u16string_view UiText(std::string_view key) const = 0;
    // "ja" for the built-in table, the library's language otherwise.
    virtual std::string_view Language() const = 0;
};

// The program's own resources (Japanese).
std::unique_ptr<ResourceModule> BuiltInResources();

// The 32 slots texts loaded by ResString live in; the position advances atomically because
// worker threads load message texts too.
class StringRing {
public:
    static constexpr size_t kSlots = 32;
    static constexpr size_t kTextLimit = 4094;
    // Copies the text into the next slot; valid until 32 further loads.
    std::u16string_view Store(std::u16string_view text);

private:
    std::array<std::u16string, kSlots> slots_;
    std::atomic<unsigned> position_{0};
};

}  // namespace pelvano
