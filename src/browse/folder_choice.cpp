/*
 * Decides where the folder picker starts, turns a typed or pasted path into a plain one, and reads
 * and writes the folder chosen last through the settings store. The two store functions catch
 * every std::exception and report it with qWarning, so a damaged or unwritable store never stops
 * the picker.
 */
#include "browse/folder_choice.h"

#include "platform/services.h"
#include "platform/settings_store_file.h"

#include <QFileInfo>
#include <QtDebug>

#include <exception>

namespace strovex {
namespace {

// Empty counts as no folder, so an empty `given` or `remembered` falls through to the next choice.
bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString pickerStartFolder(const QString &given, const QString &remembered, const QString &home)
{
    if (isFolder(given))
        return given;
    if (isFolder(remembered))
        return remembered;
    return home;
}

QString typedFolderPath(const QString &text)
{
    const QString path = text.trimmed();
    // Only a pair that encloses the whole text is dropped: "\"/tmp/x\"" gives /tmp/x, while a lone
    // "\"" (size 1) or "\"/tmp/x" comes back unchanged.
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        return path.mid(1, path.size() - 2);
    return path;
}

QString rememberedFolder()
{
    try {
        // Opened without creating it (false), so reading never adds an empty key to the store.
        const std::unique_ptr<SettingsKey> key = settingsStore().openKey(kBrowseFolderKey.toStdU16String(), false);
        if (!key)
            return {};
        const std::optional<StoredValue> value = key->read(kLastFolderValue.toStdU16String());
        // A stored value of another kind counts as none kept, just like a missing value.
        if (!value || value->kind != StoredKind::String)
            return {};
        return QString::fromStdU16String(value->text);
    } catch (const std::exception &error) {
        qWarning().noquote() << "The folder chosen last cannot be read:" << error.what();
        return {};
    }
}

void rememberFolder(const QString &folder)
{
    try {
        // Here the key is opened with creation allowed (true), so the first pick creates it.
        const std::unique_ptr<SettingsKey> key = settingsStore().openKey(kBrowseFolderKey.toStdU16String(), true);
        if (!key) {
            qWarning().noquote() << "The folder chosen last cannot be kept: the settings cannot be written.";
            return;
        }
        StoredValue value;
        value.kind = StoredKind::String;
        value.text = folder.toStdU16String();
        key->write(kLastFolderValue.toStdU16String(), value);
        key->flush();
    } catch (const std::exception &error) {
        qWarning().noquote() << "The folder chosen last cannot be kept:" << error.what();
    }
}

} // namespace strovex
