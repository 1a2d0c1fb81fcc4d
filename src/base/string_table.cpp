/*
 * Checks a language library's C table and builds sorted lookup lists from it. FromLibraryTable
 * constructs a module only after Usable has accepted the table; the constructor itself checks
 * nothing, so a direct caller must pass a complete one. Only the language name is copied, while
 * keys and texts stay views into the table's memory. Message and UiText depend on the
 * constructor's sorting for their binary search.
 */
#include "base/string_table.h"

#include <algorithm>
#include <cstring>

namespace pelvano {

namespace {

// Bounds that no real table comes near; a library claiming more is broken.
constexpr uint32_t kMaxEntries = 1u << 20;
constexpr size_t kMaxLanguage = 32;

bool Usable(const PelvanoStringTable* table) {
    if (!table || table->abiVersion != PELVANO_STRING_TABLE_ABI || !table->language) return false;
    // Looks at no more than 33 bytes, enough to tell a name of 32 from a longer one.
    if (strnlen(table->language, kMaxLanguage + 1) > kMaxLanguage) return false;
    if (table->messageCount > kMaxEntries || table->uiTextCount > kMaxEntries) return false;
    if (table->messageCount && !table->messages) return false;
    if (table->uiTextCount && !table->uiTexts) return false;
    for (uint32_t i = 0; i < table->messageCount; ++i)
        if (!table->messages[i].text) return false;
    for (uint32_t i = 0; i < table->uiTextCount; ++i)
        if (!table->uiTexts[i].key || !table->uiTexts[i].text) return false;
    return true;
}

}  // namespace

StringTableModule::StringTableModule(const PelvanoStringTable& table) : language_(table.language) {
    messages_.reserve(table.messageCount);
    for (uint32_t i = 0; i < table.messageCount; ++i) {
        const PelvanoMessage& m = table.messages[i];
        messages_.emplace_back(m.id, std::u16string_view(m.text, m.length));
    }
    uiTexts_.reserve(table.uiTextCount);
    for (uint32_t i = 0; i < table.uiTextCount; ++i) {
        const PelvanoUiText& t = table.uiTexts[i];
        uiTexts_.emplace_back(t.key, std::u16string_view(t.text, t.length));
    }
    // Sorted here rather than trusted: a library's order is its own business.
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Stable, so among equal ids the table's first entry stays in front, where lower_bound finds
    // it: with ids 7, 3, 7, Message(7) gives the first 7's text.
    std::stable_sort(messages_.begin(), messages_.end(), byKey);
    std::stable_sort(uiTexts_.begin(), uiTexts_.end(), byKey);
}

std::unique_ptr<StringTableModule> StringTableModule::FromLibraryTable(
    const PelvanoStringTable* table) {
    if (!Usable(table)) return nullptr;
    return std::make_unique<StringTableModule>(*table);
}

std::u16string_view StringTableModule::Message(int id) const {
    auto it = std::lower_bound(messages_.begin(), messages_.end(), id,
                               [](const auto& entry, int value) { return entry.first < value; });
    // lower_bound stops at the first id not below the wanted one, so equality is tested too: 5
    // among 3 and 7 stops at 7 and gives an empty view.
    return it != messages_.end() && it->first == id ? it->second : std::u16string_view();
}

std::u16string_view StringTableModule::UiText(std::string_view key) const {
    auto it = std::lower_bound(
        uiTexts_.begin(), uiTexts_.end(), key,
        [](const auto& entry, std::string_view value) { return entry.first < value; });
    return it != uiTexts_.end() && it->first == key ? it->second : std::u16string_view();
}

}  // namespace pelvano
