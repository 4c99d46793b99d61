// Every generator's writer, with the one writer every file goes through
// underneath: names that lead to a label being read are refused, and a write
// that fails part-way leaves the target as it was.

#include "label_fixture.h"

#include "inspect/label_rows.h"
#include "inspect/variables_export.h"
#include "output/command_files.h"
#include "output/graphs.h"
#include "platform/files.h"
#include "platform/settings_store_file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "tools/extract_scripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace strovex;

#ifndef _WIN32 // symbolic and hard links: POSIX file-system behaviour
// Every generator's writer refuses a name that leads to one of the labels
// being read, whatever the name; the labels keep their bytes.
TEST(Writers, NeverReplaceALabelBeingRead)
{
    test::TempDir dir;
    const QString label = dir.copy(test::fixturePath(QStringLiteral("shipping.lbl")), QStringLiteral("a.lbl"));
    const QString other = dir.copy(test::fixturePath(QStringLiteral("shipping.lbl")), QStringLiteral("b.lbl"));
    const QByteArray original = test::readAll(label);
    const QString symlink = dir.file(QStringLiteral("symlink.xml"));
    const QString hardlink = dir.file(QStringLiteral("hardlink.dot"));
    ASSERT_TRUE(QFile::link(label, symlink));
    ASSERT_EQ(::link(QFile::encodeName(label).constData(), QFile::encodeName(hardlink).constData()), 0);
    const test::OpenedLabel opened(label);
    LabelHandles view = opened.view;
    view.labelFiles << other; // a second label open beside it

    using Writer = void (*)(const LabelHandles &, const QString &);
    const Writer writers[] = {WriteJobFile, WriteXmlCommandFile, WriteCsvCommandFile, WriteDataFile,
                              WriteCommandFile, WriteDotGraph, WriteDgmlGraph};
    for (const QString &target : {label, symlink, hardlink, other}) {
        for (const Writer write : writers) {
            try {
                write(view, target);
                ADD_FAILURE() << "written: " << target.toStdString();
            } catch (const FileError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Cannot create file \"%1\". It is the label being read.").arg(target));
            }
        }
    }
    EXPECT_EQ(test::readAll(label), original);
    EXPECT_EQ(test::readAll(other), original);
    EXPECT_EQ(QFileInfo(symlink).symLinkTarget(), label);
}
#endif

// A write that fails part-way (the file-size limit of a child process, the
// same short write as a full disk) leaves every kind of file Strovex or the
// designer writes byte for byte as it was, and says why.
#ifndef _WIN32 // a file-size limit (setrlimit) in a forked child: POSIX only
TEST(SaveFile, ShortWriteLeavesEveryTargetAsItWas)
{
    test::TempDir dir;
    const QString label = dir.copy(test::fixturePath(QStringLiteral("shipping.lbl")), QStringLiteral("label.lbl"));
    const QString scripts = dir.write(QStringLiteral("scripts/box.lbl"),
                                      R"({"SimulatedLabel": 1, "Functions": [{"Name": "F", "Kind": 9, "KindName": "QUILLScript",
                                          "Script": "#Sub Check(value)\r\n  Check = Len(value) Mod 10 = 0 And value <> \"\"\r\nEnd Sub"}]})");
    const auto opened = [&label] { return test::OpenedLabel(label); };
    const QString tooLarge = QStringLiteral("File too large");
    const struct {
        const char *target;
        QByteArray old; // the target's bytes before; none for the label itself
        QString expected;
        std::function<QString(const QString &target)> write;
    } cases[] = {
        {"out.job", "old bytes", tooLarge, [&](const QString &target) {
             WriteJobFile(opened().view, target);
             return QString();
         }},
        {"out.dot", "old bytes", tooLarge, [&](const QString &target) {
             WriteDotGraph(opened().view, target);
             return QString();
         }},
        {"vars.csv", "old bytes", tooLarge, [&](const QString &target) {
             TVariableRow row;
             row.Name = QString(200, u'V');
             ExportVariables(target, {&row});
             return QString();
         }},
        {"scripts/box.F.vbs", "old bytes", tooLarge, [&](const QString &) {
             LinesReport report;
             const QuillApp app(sim::createApplication());
             runExtractScripts({scripts}, app, QString(), report);
             return QString();
         }},
        {"label.lbl", {}, tooLarge, [&](const QString &) {
             test::OpenedLabel l = opened();
             l.label.SetPrinterName(QStringLiteral("NEWP"));
             return l.label.Save() ? QString() : l.app.LastErrorText();
         }},
        {"preview.bmp", "old bytes", tooLarge, [&](const QString &target) {
             test::OpenedLabel l = opened();
             l.label.ExportPreview(target, 200, 100);
             return l.app.LastErrorText();
         }},
        // The settings store words its errors as the registry does.
        {"settings.json", R"({"Software\\Strovex": {}})", QStringLiteral("Failed to set data for 'Value'"),
         [&](const QString &target) {
             FileSettingsStore store(target);
             const std::unique_ptr<SettingsKey> key = store.openKey(u"Software\\Strovex", true);
             StoredValue value;
             value.kind = StoredKind::String;
             value.text = std::u16string(200, u'x');
             key->write(u"Value", value);
             return QString();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        const QString target = c.old.isNull() ? dir.file(QString::fromUtf8(c.target))
                                              : dir.write(QString::fromUtf8(c.target), c.old);
        const QByteArray before = test::readAll(target);
        const QDir folder = QFileInfo(target).dir();
        const QStringList filesBefore = folder.entryList(QDir::Files | QDir::Hidden);
        const std::optional<QString> result = test::runWithFileSizeLimit(64, [&] { return c.write(target); });
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->contains(c.expected)) << result->toStdString();
        EXPECT_EQ(test::readAll(target), before);
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), filesBefore);
    }
}
#endif
