/*
 * Reads a file's version resource through the Windows version API. It asks for the block's size,
 * fetches the block, then queries it twice: once for the product-version text and once for the
 * fixed file version. currentModulePath grows its buffer until the running module's name fits.
 */
#include "platform/win/version_info.h"

#include "platform/win/win_text.h"

#include <windows.h>

#include <vector>

namespace strovex::win {

std::optional<FileVersion> readFileVersion(const std::u16string &path)
{
    const std::wstring file = toWide(path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data()))
        return std::nullopt;

    FileVersion version;
    void *data = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), L"\\StringFileInfo\\040904E4\\ProductVersion", &data, &length) && data
        && length > 0) {
        const auto *text = static_cast<const wchar_t *>(data);
        // wcsnlen keeps the read inside the reported length even when the text carries no
        // terminator.
        version.productVersion = fromWide(std::wstring_view(text, wcsnlen(text, length)));
    }
    if (VerQueryValueW(block.data(), L"\\", &data, &length) && data && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(data);
        version.build = LOWORD(fixed->dwFileVersionLS);
    }
    return version;
}

std::u16string currentModulePath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        // A length equal to the buffer size means the name was cut. E.g. a 300-character name
        // fills the 260-unit buffer, which doubles to 520, and the next call returns all 300
        // characters.
        if (length < buffer.size()) {
            buffer.resize(length);
            return fromWide(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace strovex::win
