#pragma once
// Standard output and error of the command-line tool. Text reaches a pipe or a
// file as UTF-8 bytes on every platform, so scripts read the same bytes
// everywhere; a Windows console gets UTF-16 through its own call, so names
// outside the console's code page read right there.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <variant>

namespace strovex {

// The program's arguments after its name, as the system passes them: Windows
// passes UTF-16 text, so every name arrives exact; elsewhere the bytes of argv
// (QCoreApplication may have taken its own options out of them), so a name
// that is not valid UTF-8 can be refused rather than read as another. Needs
// the QCoreApplication constructed.
using ProgramArguments = std::variant<QStringList, QList<QByteArray>>;
ProgramArguments programArguments(int argc, char **argv);

// Whether `stream` (stdout or stderr) is an interactive terminal or console.
bool isTerminal(std::FILE *stream);

// The GUI program's answer to --help, --version or a wrong option, given
// before any window: on the standard output (the error output when
// `isError`). On Windows a GUI program started from a console has no
// standard output of its own: there the answer goes to that console, or to
// a message box when there is none.
void writeWindowlessAnswer(const QString &text, bool isError);

// A text stream writing to `stream` (stdout or stderr) as described above.
// The stream owns what it writes through.
class StandardStream {
public:
    explicit StandardStream(std::FILE *stream);
    ~StandardStream();
    StandardStream(const StandardStream &) = delete;
    StandardStream &operator=(const StandardStream &) = delete;

    QTextStream &text() { return *text_; }

private:
    std::unique_ptr<QIODevice> device_;
    std::unique_ptr<QTextStream> text_;
};

} // namespace strovex
