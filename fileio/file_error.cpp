/*
 * Gives FileError values their own error category and message texts, so that they and errno values
 * can both be returned as std::error_code and printed by Describe.
 */
#include "fileio/file_error.h"

#include <cerrno>

namespace pelvano::fileio {

namespace {

class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int code) const override {
        switch (static_cast<FileError>(code)) {
            case FileError::kNoName:
                return "no file name given";
            case FileError::kNotRegular:
                return "not a regular file";
            case FileError::kTooLarge:
                return "file too large for its use";
            case FileError::kIsFolder:
                return "is a folder";
        }
        return "unknown file error";
    }
};

}  // namespace

const std::error_category& FileErrorCategory() {
    // Error categories compare by address, so every code must refer to this one instance.
    static const Category category;
    return category;
}

std::error_code MakeError(FileError e) { return {static_cast<int>(e), FileErrorCategory()}; }

std::error_code make_error_code(FileError e) { return MakeError(e); }

// Call it straight after the failed call, since a later library or system call may overwrite
// errno.
std::error_code LastSystemError() { return {errno, std::generic_category()}; }

std::string Describe(const std::string& name, const std::error_code& error) {
    return name + ": " + error.message();
}

}  // namespace pelvano::fileio
