// The reasons a file is refused before the system is asked anything. They travel in a
// std::error_code next to the system's own errno codes, so one message path shows both.
#pragma once

#include <string>
#include <system_error>

namespace pelvano::fileio {

enum class FileError {
    kNoName = 1,  // an empty file name
    kNotRegular,  // a FIFO, a device, a socket or (for outputs) a symbolic link
    kTooLarge,    // larger than what this use of the file can take
    kIsFolder,    // a folder where a file was expected
};

const std::error_category& FileErrorCategory();
std::error_code MakeError(FileError e);
// Found by std::error_code's converting constructor.
std::error_code make_error_code(FileError e);
// The errno of the last failed system call, as an error code.
std::error_code LastSystemError();

// "name: reason" for a message line.
std::string Describe(const std::string& name, const std::error_code& error);

}  // namespace pelvano::fileio

template <>
struct std::is_error_code_enum<pelvano::fileio::FileError> : std::true_type {};
