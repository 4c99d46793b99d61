#include "collection/designer_reader.h"

#include "automation/designer_session.h"
#include "inspect/label_contents.h"
#include "inspect/label_info.h"

#include <QHash>

#include <memory>

namespace strovex {

LabelReader designerLabelReader(std::function<const QuillApp &()> connect)
{
    // A collection prints to a few printers across thousands of labels: the
    // spooler is asked once a printer a run, not once a label (a CUPS lookup
    // is several sockets and a name-service query).
    auto drivers = std::make_shared<QHash<QString, QString>>();
    const PrinterDriverLookup driverOf = [drivers](const QString &printer) {
        auto known = drivers->constFind(printer);
        if (known == drivers->constEnd())
            known = drivers->insert(printer, GetPrinterDriverName(printer));
        return *known;
    };
    return [connect = std::move(connect), driverOf](const QString &path) {
        const QuillApp &app = connect();
        LabelReading reading;
        try {
            const OpenedLabel opened = openLabel(app, path);
            if (!opened) {
                reading.state = LabelState::Refused;
                reading.error = opened.failure;
                return reading;
            }
            LabelHandles handles = LabelHandles::fromLabel(opened.label);
            readLabelContents(handles, reading.contents, {}, driverOf);
        } catch (const AutomationError &e) {
            reading.state = LabelState::Failed;
            reading.error = toQString(e.text());
            reading.contents = {};
        } catch (const LabelTooLargeError &e) {
            reading.state = LabelState::Failed;
            reading.error = QString::fromUtf8(e.what());
            reading.contents = {};
        }
        return reading;
    };
}

} // namespace strovex
