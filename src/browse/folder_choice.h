#pragma once
// The folder picker's decisions: where it starts, what a typed path means,
// and the folder chosen last, kept with the settings so that the next picker,
// also after a restart, starts there.

#include <QString>

namespace strovex {

// The settings key and value that keep the folder chosen last (a string).
inline const QString kBrowseFolderKey = QStringLiteral("Software\\Orvandel\\Strovexia\\2.0\\BrowseFolder");
inline const QString kLastFolderValue = QStringLiteral("LastFolder");

// The folder the picker opens at: `given` (a path box's text, or the folder
// picked before in the same dialog) when it names an existing folder, else
// `remembered` when it does, else `home`.
QString pickerStartFolder(const QString &given, const QString &remembered, const QString &home);

// A path typed or pasted into the picker's field: surrounding white space
// dropped, then one pair of double quotes around the whole ("C:\x" as Windows
// copies a path, "/tmp/x"). Quotes inside a path, or only on one side, stay.
QString typedFolderPath(const QString &text);

// The folder chosen last; empty when none was kept or the stored value
// cannot be read. Never throws.
QString rememberedFolder();
// Keeps `folder` as the one chosen last. A store that cannot be written is
// reported on the standard error output; the pick stands all the same.
void rememberFolder(const QString &folder);

} // namespace strovex
