#pragma once
// The program file's version resource.

#include <optional>
#include <string>

namespace strovex::win {

struct FileVersion {
    std::u16string productVersion; // "StringFileInfo\040904E4\ProductVersion"; empty if missing
    int build = 0;                  // fourth file-version component; 0 if the fixed part is missing
};

// Nullopt when the file cannot be read or carries no version resource.
std::optional<FileVersion> readFileVersion(const std::u16string &path);

// The running program's own file name.
std::u16string currentModulePath();

} // namespace strovex::win
