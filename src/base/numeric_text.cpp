/*
 * One templated character test serves both overloads, so narrow and UTF-16 text accept the same
 * set.
 */
#include "base/numeric_text.h"

#include <algorithm>

namespace pelvano {

namespace {

template <typename Char>
bool IsNumericChar(Char c) {
    // Full-width digits lie outside this range and fail.
    return (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '.';
}

}  // namespace

bool IsNumericText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsNumericChar<char>);
}

bool IsNumericText(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), IsNumericChar<char16_t>);
}

}  // namespace pelvano
