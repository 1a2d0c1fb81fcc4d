// A resource module over the tables of base/string_table_abi.h: the built-in Japanese table
// and the tables a language library hands over.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/resources.h"
#include "base/string_table_abi.h"

namespace pelvano {

class StringTableModule : public ResourceModule {
public:
    // `table` must outlive the module (texts are returned as views into it).
    explicit StringTableModule(const PelvanoStringTable& table);
    // A table handed over by a library: null when it is not one this program can read
    // (another interface version, missing parts).
    static std::unique_ptr<StringTableModule> FromLibraryTable(const PelvanoStringTable* table);

    std::u16string_view Message(int id) const override;
    std::u16string_view UiText(std::string_view key) const override;
    std::string_view Language() const override { return language_; }

    // The entries in id / key order, for checks that walk a whole table.
    const std::vector<std::pair<int, std::u16string_view>>& messages() const { return messages_; }
    const std::vector<std::pair<std::string_view, std::u16string_view>>& uiTexts() const {
        return uiTexts_;
    }

private:
    std::string language_;
    std::vector<std::pair<int, std::u16string_view>> messages_;
    std::vector<std::pair<std::string_view, std::u16string_view>> uiTexts_;
};

}  // namespace pelvano
