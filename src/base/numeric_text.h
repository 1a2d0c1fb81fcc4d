// The character test the settings dialogs make before they parse a number field.
#pragma once

#include <string_view>

namespace pelvano {

// True when every character is a digit 0-9, a blank, "+", "-" or "."; an empty text passes.
// Nothing is said about the order ("1-2" passes; the parser then reads 1).
bool IsNumericText(std::string_view text);
bool IsNumericText(std::u16string_view text);

}  // namespace pelvano
