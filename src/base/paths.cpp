/*
 * Converts between stored path text and paths of this machine, and finds the folders the program
 * reads from and writes to. ResolveStoredPath and MakeProjectRelativePath are counterparts: the
 * second makes the backslash form kept in files, the first turns that form back into a path below
 * the same folder. IsInsideFolder follows links on disk, while the relative form is worked out
 * from the path text alone.
 */
#include "base/paths.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "base/text.h"

namespace pelvano {

namespace {

// Folds only A to Z (65 + 32 = 97). The bytes of other UTF-8 characters pass unchanged, so names
// that differ in the case of such letters do not match.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return s;
}

}  // namespace

fs::path PathFromText(std::u16string_view text) {
    std::string utf8 = ToUtf8(text);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return fs::path(utf8);
}

std::u16string PathToText(const fs::path& path) { return FromUtf8(path.string()); }

bool IsInsideFolder(const fs::path& folder, const fs::path& file) {
    if (folder.empty() || file.empty()) return false;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return false;
    // weakly_canonical accepts a path whose last parts do not exist, so a file that is still to be
    // created can be tested.
    const fs::path target = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (ec) return false;
    const fs::path relative = target.lexically_relative(base);
    // With the base /p, the file /p/a/b gives "a/b" and passes, while /p itself gives "." and /q
    // gives "../q", which both fail. Comparing the first component rather than the leading
    // characters keeps a file named "..x" inside.
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

fs::path ResolveStoredPath(const fs::path& folder, std::u16string_view stored) {
    fs::path rel = PathFromText(stored);
    if (rel.empty()) return {};
    fs::path joined = rel.is_absolute() ? rel : folder / rel;
    std::error_code ec;
    // An absolute name is returned even when it does not exist; only relative names go on to the
    // lookup.
    if (fs::exists(joined, ec) || rel.is_absolute()) return joined.lexically_normal();

    // Case-insensitive lookup of each component that does not exist as written.
    fs::path current = folder;
    for (const fs::path& part : rel) {
        fs::path next = current / part;
        if (part == "." || part == ".." || fs::exists(next, ec)) {
            current = next;
            continue;
        }
        std::string want = Lower(part.string());
        bool found = false;
        // Directory order is unspecified, so where several names differ only in case, whichever is
        // listed first is taken.
        for (const auto& entry : fs::directory_iterator(current, ec)) {
            if (Lower(entry.path().filename().string()) == want) {
                current = entry.path();
                found = true;
                break;
            }
        }
        // One component without a match gives back the whole path as stored, not a partly
        // corrected one.
        if (!found) return joined.lexically_normal();
    }
    return current.lexically_normal();
}

std::u16string MakeProjectRelativePath(const fs::path& projectFolder, const fs::path& chosen) {
    std::error_code ec;
    // lexically_relative compares components without asking the file system, so both paths must
    // first be absolute and normalized.
    fs::path target = fs::absolute(chosen, ec).lexically_normal();
    if (ec) target = chosen.lexically_normal();
    // Without a project folder there is nothing to be relative to.
    fs::path rel;
    if (!projectFolder.empty()) {
        fs::path base = fs::absolute(projectFolder, ec).lexically_normal();
        if (!ec) rel = target.lexically_relative(base);
    }
    std::u16string text;
    if (rel.empty()) {
        text = PathToText(target);
    } else {
        text = PathToText(rel);
        if (text.rfind(u"..", 0) != 0) text = u"./" + text;
    }
    std::replace(text.begin(), text.end(), u'/', u'\\');
    if (!text.empty() && text[0] == u'\\' && !rel.empty()) text.erase(0, 1);
    return text;
}

fs::path FolderOf(const fs::path& file) {
    std::string s = file.string();
    std::replace(s.begin(), s.end(), '\\', '/');
    size_t slash = s.rfind('/');
    // The cut keeps the separator, so "/x.rpj" gives "/" and not an empty path.
    fs::path folder = slash == std::string::npos ? fs::path(".") : fs::path(s.substr(0, slash + 1));
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    return (ec ? folder : absolute).lexically_normal();
}

fs::path ProgramFolderBeside(const fs::path& binaryFolder) {
    std::error_code ec;
    // A build folder holds the data beside the binaries.
    if (fs::is_regular_file(binaryFolder / "tavo_resource.ini", ec)) return binaryFolder;
    const fs::path installed = (binaryFolder / ".." / "share" / "pelvano").lexically_normal();
    if (fs::is_directory(installed, ec)) return installed;
    return binaryFolder;
}

fs::path RunningProgramFolder() {
    std::error_code ec;
    // This link leads to the running program file, so the result does not depend on the working
    // directory or on how the program was started.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return ProgramFolderBeside(exe.parent_path());
}

fs::path RunningBinaryFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

fs::path UserDataFolder() {
    // A variable that is set but empty counts as unset; otherwise the result would be the relative
    // path "pelvano".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return fs::path(xdg) / "pelvano";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "pelvano";
    }
    return fs::temp_directory_path() / "pelvano";
}

// access only asks about permission and creates nothing; a folder that does not exist gives false.
bool FolderWritable(const fs::path& folder) { return ::access(folder.c_str(), W_OK) == 0; }

}  // namespace pelvano
