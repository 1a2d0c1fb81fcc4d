// A temporary folder removed at the end of a test, and small file helpers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pelvano::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
// The bytes of a file in our text format: FF FE, then the UTF-8 text as UTF-16LE with a CR
// before every LF.
std::string Utf16File(std::string_view utf8);
// Runs a shell command of the test setup (iconv, convert, sox); true on exit status 0.
bool RunTool(const std::string& command);

}  // namespace pelvano::test
