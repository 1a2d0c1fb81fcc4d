#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/text.h"

namespace pelvano::test {

namespace {

// Every test program starts with a virtual board that keeps its flash only in memory, so
// that no test, however it is run, reaches the user's own board file in the state folder.
// A test that wants a flash file names its own (PELVANO_BOARD_FLASH or "embedded:PATH").
struct NoUserBoardFile {
    NoUserBoardFile() { ::setenv("PELVANO_BOARD_FLASH", "none", 1); }
};
const NoUserBoardFile kNoUserBoardFile;

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelvano-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Utf16File(std::string_view utf8) {
    std::u16string text = FromUtf8(utf8);
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        if (c == u'\n') out.append("\r\0", 2);
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

bool RunTool(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace pelvano::test
