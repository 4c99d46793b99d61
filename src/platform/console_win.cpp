/*
 * Windows side of the console interface: when a standard handle is a console, text goes through a
 * device that decodes QTextStream's UTF-8 and writes UTF-16 with writeConsole; otherwise the C
 * stream is used as on other platforms. Arguments come from QCoreApplication, so it must be
 * constructed first.
 */
#include "platform/console.h"
#include "platform/win/console.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringDecoder>

#include <io.h>

namespace strovex {
namespace {

// Takes the UTF-8 that QTextStream writes and hands it to the console as
// UTF-16; a character split between two writes waits for its other half.
class ConsoleDevice final : public QIODevice {
public:
    // Opened unbuffered at construction, so each QTextStream flush reaches the console at once.
    explicit ConsoleDevice(void *handle) : handle_(handle) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const QString text = decoder_.decode(QByteArrayView(data, size));
        const std::u16string_view units(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
        // An empty decode (only part of a character so far) writes nothing but still reports all
        // bytes as taken.
        if (!units.empty() && !win::writeConsole(handle_, units)) {
            setErrorString(QStringLiteral("The console refused the text."));
            return -1;
        }
        return size;
    }

private:
    void *handle_;
    QStringDecoder decoder_{QStringDecoder::Utf8};
};

void *handleOf(std::FILE *stream)
{
    // Standard handle numbers: 2 for the error stream, 1 for any other stream.
    return win::standardHandle(stream == stderr ? 2 : 1);
}

} // namespace

ProgramArguments programArguments(int, char **)
{
    return QCoreApplication::arguments().mid(1);
}

bool isTerminal(std::FILE *stream)
{
    return _isatty(_fileno(stream)) != 0;
}

void writeWindowlessAnswer(const QString &text, bool isError)
{
    const QByteArray utf8 = text.toUtf8();
    win::answerOutsideWindow(isError ? 2 : 1, std::string_view(utf8.constData(), size_t(utf8.size())),
                             std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())),
                             u"Strovex");
}

StandardStream::StandardStream(std::FILE *stream)
{
    void *handle = handleOf(stream);
    if (win::isConsole(handle)) {
        // Text already buffered in the C stream is flushed first, so it comes out before anything
        // the console device writes.
        std::fflush(stream);
        device_ = std::make_unique<ConsoleDevice>(handle);
        text_ = std::make_unique<QTextStream>(device_.get());
    } else {
        text_ = std::make_unique<QTextStream>(stream);
    }
}

StandardStream::~StandardStream()
{
    text_->flush();
}

} // namespace strovex
