/*
 * POSIX side of the console interface: arguments stay raw argv bytes, and text streams write
 * straight to the C stream with no separate terminal path.
 */
#include "platform/console.h"

#include <unistd.h>

namespace strovex {

ProgramArguments programArguments(int argc, char **argv)
{
    QList<QByteArray> bytes;
    // Index 1 onward: argv[0], the program name, is left out.
    for (int i = 1; i < argc; ++i)
        bytes << QByteArray(argv[i]);
    return bytes;
}

bool isTerminal(std::FILE *stream)
{
    return isatty(fileno(stream)) != 0;
}

void writeWindowlessAnswer(const QString &text, bool isError)
{
    std::FILE *stream = isError ? stderr : stdout;
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

StandardStream::StandardStream(std::FILE *stream) : text_(std::make_unique<QTextStream>(stream)) {}

StandardStream::~StandardStream()
{
    text_->flush();
}

} // namespace strovex
