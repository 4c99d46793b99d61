/*
 * Guards writers of label-derived files: each label is compared with the output by file identity
 * before any byte of the output is written.
 */
#include "output/label_handles.h"

#include "platform/files.h"

namespace strovex {

void refuseLabelAsOutput(const QStringList &labelFiles, const QString &output)
{
    for (const QString &label : labelFiles) {
        if (isSameFile(label, output))
            throw FileError(QStringLiteral("Cannot create file \"%1\". It is the label being read.").arg(output));
    }
}

void writeBesideLabels(const QStringList &labelFiles, const QString &output, const QByteArray &bytes)
{
    // Checked first, so a label named as output is never replaced.
    refuseLabelAsOutput(labelFiles, output);
    writeFileAtomically(output, bytes);
}

} // namespace strovex
