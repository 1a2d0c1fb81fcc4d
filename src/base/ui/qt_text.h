// Conversions between the core's texts and paths and Qt's.
#pragma once

#include <QString>
#include <filesystem>
#include <string>

namespace pelvano {

inline QString ToQString(std::u16string_view text) {
    // The explicit length keeps embedded nulls and needs no terminator after the view.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::u16string FromQString(const QString& text) {
    // The size counts UTF-16 units, so a surrogate pair takes two.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}
inline QString PathToQString(const std::filesystem::path& path) {
    // fromStdString decodes UTF-8, so the path's narrow form must be UTF-8.
    return QString::fromStdString(path.string());
}
inline std::filesystem::path QStringToPath(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

}  // namespace pelvano
