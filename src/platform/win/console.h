#pragma once
// The console as a Windows program meets it: a console takes UTF-16 text
// through its own call, whatever its code page; a pipe or a file takes bytes.

#include <string_view>

namespace strovex::win {

// The standard output (1) or error (2) handle; null when the process has none.
void *standardHandle(int stream);

// Whether the handle is a console (not a pipe, a file or nothing).
bool isConsole(void *handle);

// Writes the text to the console behind `handle`. Returns false, having
// written nothing, when the handle is not a console or the console refuses.
bool writeConsole(void *handle, std::u16string_view text);

// How a program of the GUI subsystem answers on its standard output (1) or
// error (2) before it has a window: a console it was given gets `text`
// through the console's own call, a redirection (file, pipe or device) the
// `utf8` bytes. With neither, the console of the process that started it, if
// that one has one; else a message box with `caption` (an error's icon for
// stream 2). cmd.exe does not wait for a GUI program, so there the answer
// follows its prompt.
void answerOutsideWindow(int stream, std::string_view utf8, std::u16string_view text, std::u16string_view caption);

} // namespace strovex::win
