/*
 * Chooses how text leaves a process that may have no console of its own. It tries the process's
 * console through WriteConsoleW, then a redirected handle as raw UTF-8 bytes, then the parent's
 * console after attaching to it, and last a message box. writeConsole is the shared writer: it
 * cuts text into chunks and advances by what each call reports written.
 */
#include "platform/win/console.h"

#include <windows.h>

#include <string>

namespace strovex::win {

void *standardHandle(int stream)
{
    const HANDLE handle = GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    // The invalid-handle value becomes null, so callers test one value for "no handle".
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool isConsole(void *handle)
{
    DWORD mode = 0;
    return handle && GetConsoleMode(handle, &mode);
}

bool writeConsole(void *handle, std::u16string_view text)
{
    if (!isConsole(handle))
        return false;
    // The console takes a bounded amount per call on older systems.
    constexpr size_t kChunk = 8192;
    while (!text.empty()) {
        size_t size = text.size() < kChunk ? text.size() : kChunk;
        // Never split a surrogate pair between two calls.
        if (size < text.size() && text[size - 1] >= 0xD800 && text[size - 1] <= 0xDBFF)
            --size;
        DWORD written = 0;
        if (!WriteConsoleW(handle, text.data(), DWORD(size), &written, nullptr) || written == 0)
            return false;
        // Advances by the count the console reports, so a partial write is resumed rather than
        // repeated. A call that writes nothing ends with false instead of looping forever.
        text.remove_prefix(written);
    }
    return true;
}

namespace {

bool writeBytes(HANDLE handle, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        // Each WriteFile is capped at 1 MiB so the size always fits the DWORD parameter, whatever
        // the string's length.
        const DWORD size = bytes.size() < (1u << 20) ? DWORD(bytes.size()) : DWORD(1u << 20);
        if (!WriteFile(handle, bytes.data(), size, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool writeToParentConsole(std::u16string_view text)
{
    // FreeConsole below detaches again, so later output of this process is not tied to the
    // parent's console.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    bool written = false;
    // CONOUT$ opens the attached console's screen buffer directly, whatever the standard handles
    // point to.
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
        written = writeConsole(console, text);
        CloseHandle(console);
    }
    FreeConsole();
    return written;
}

} // namespace

void answerOutsideWindow(int stream, std::string_view utf8, std::u16string_view text, std::u16string_view caption)
{
    void *handle = standardHandle(stream);
    if (writeConsole(handle, text))
        return;
    if (handle) {
        const DWORD type = GetFileType(handle);
        // Only these handle types take the UTF-8 bytes; an unknown type or a failed write falls
        // through to the parent's console.
        if ((type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) && writeBytes(handle, utf8))
            return;
    }
    if (writeToParentConsole(text))
        return;
    // Widens each UTF-16 unit to wchar_t one by one, which keeps the text as UTF-16 where wchar_t
    // has 16 bits.
    const std::wstring message(text.begin(), text.end());
    const std::wstring title(caption.begin(), caption.end());
    MessageBoxW(nullptr, message.c_str(), title.c_str(), MB_OK | (stream == 2 ? MB_ICONERROR : MB_ICONINFORMATION));
}

} // namespace strovex::win
