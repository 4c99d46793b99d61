// Dependency graphs, byte for byte, and their readers: Graphviz for DOT,
// an XML reader for DGML.

#include "label_fixture.h"
#include "output/graphs.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace strovex;
using namespace strovex::test;

// Writes the DOT graph of the shipping fixture and compares every byte: UTF-8 without a byte-order
// mark, with CR LF after each line, as utf8File builds it.
TEST(Graphs, DotFile)
{
    TempDir dir;
    // The copy's base name supplies the graph name, so "Shipping Box.lbl" becomes the header
    // "digraph ShippingBox{" once MakeDotIdentifier drops the space.
    OpenedLabel opened(dir.copy(fixturePath(QStringLiteral("shipping.lbl")), QStringLiteral("Shipping Box.lbl")));
    const QString path = dir.file(QStringLiteral("g.dot"));
    // A node identifier is a kind prefix (var, obj, func, db) plus the name passed through
    // MakeDotIdentifier, so "Ship To" becomes varShipTo while its label keeps the original text. A
    // variable listed twice, as Article is, is declared twice.
    WriteDotGraph(opened.view, path);
    // Absent items (Variables[8], Objects[4]) and a function whose input list
    // is nothing leave no trace; the tab-named variable is quoted, so the
    // file stays valid DOT.
    EXPECT_EQ(readAll(path), utf8File(expectedLines(R"(
digraph ShippingBox{
    Variables [shape=box,style=filled,color=lightgrey];
    Objects [shape=ellipse,style=filled,color=lightblue];
    Functions [shape=ellipse,style=filled,color=firebrick1];
    Databases [shape=box,style=filled,color=dodgerblue3];
    varArticle [label="Article",shape=box,style=filled,color=lightgrey];
    varShipTo [label="Ship To",shape=box,style=filled,color=lightgrey];
    "varTab<TAB>Name" [label="Tab<TAB>Name",shape=box,style=filled,color=lightgrey];
    varArticle [label="Article",shape=box,style=filled,color=lightgrey];
    varCounter [label="Counter",shape=box,style=filled,color=lightgrey];
    varHidden [label="Hidden",shape=box,style=filled,color=lightgrey];
    varMarkedone [label="Marked one",shape=box,style=filled,color=lightgrey];
    objText1 [label="Text 1",shape=ellipse,style=filled,color=lightblue];
    objLogo [label="Logo",shape=ellipse,style=filled,color=lightblue];
    objBarcode1 [label="Bar-code.1",shape=ellipse,style=filled,color=lightblue];
    funcConcatTrim [label="Concat & Trim",shape=ellipse,style=filled,color=firebrick1];
    InputVariablesForFuncConcatTrim [label="Input Variables",shape=box,style=filled,color=lightgrey];
    funcConcatTrim -> InputVariablesForFuncConcatTrim;
    InputVariablesForFuncConcatTrim -> varShipTo;
    InputVariablesForFuncConcatTrim -> "varTab<TAB>Name";
    OutputVariablesForFuncConcatTrim [label="Output Variables",shape=box,style=filled,color=lightgrey];
    funcConcatTrim -> OutputVariablesForFuncConcatTrim;
    OutputVariablesForFuncConcatTrim -> varCounter;
    funcEmptyfn [label="Empty fn",shape=ellipse,style=filled,color=firebrick1];
    dbStockDB [label="Stock DB",shape=box,style=filled,color=dodgerblue3];
    InputVariablesForDbStockDB [label="Input Variables",shape=box,style=filled,color=lightgrey];
    dbStockDB -> InputVariablesForDbStockDB;
    InputVariablesForDbStockDB -> varArticle;
    Objects -> objText1;
    objText1 -> varShipTo;
    Objects -> objLogo;
    Objects -> objBarcode1;
    objBarcode1 -> varArticle;
    Variables -> varArticle;
    Variables -> varShipTo;
    Variables -> "varTab<TAB>Name";
    Variables -> varArticle;
    Variables -> varCounter;
    Variables -> varHidden;
    Variables -> varMarkedone;
    Functions -> funcConcatTrim;
    Functions -> funcEmptyfn;
    Databases -> dbStockDB;
}
)")));
}

// The DGML file is UTF-16 LE with a byte-order mark and CR LF line ends. Its ids keep spaces and
// symbols, escaped only as XML requires (& as &amp;, tab as &#9;), and functions take the prefix
// fnc where the DOT file uses func.
TEST(Graphs, DgmlFile)
{
    TempDir dir;
    OpenedLabel opened(dir.copy(fixturePath(QStringLiteral("shipping.lbl")), QStringLiteral("Shipping Box.lbl")));
    const QString path = dir.file(QStringLiteral("g.dgml"));
    WriteDgmlGraph(opened.view, path);
    const QByteArray bytes = readAll(path);
    // The database gets no node of its own here. Objects, Variables, Functions and Databases
    // appear only as link ends, and the four root links use the graph name "Shipping Box", space
    // kept, as their source.
    EXPECT_EQ(bytes, utf16File(expectedLines(R"(
<DirectedGraph xmlns="http://schemas.microsoft.com/vs/2009/dgml">
  <Nodes>
    <Node Id="varArticle" Label="Article" Background="#FFFF0000" />
    <Node Id="varShip To" Label="Ship To" Background="#FFFF0000" />
    <Node Id="varTab&#9;Name" Label="Tab&#9;Name" Background="#FFFF0000" />
    <Node Id="varArticle" Label="Article" Background="#FFFF0000" />
    <Node Id="varCounter" Label="Counter" Background="#FFFF0000" />
    <Node Id="varHidden" Label="Hidden" Background="#FFFF0000" />
    <Node Id="varMarked one" Label="Marked one" Background="#FFFF0000" />
    <Node Id="objText 1" Label="Text 1" Background="#FF000080" />
    <Node Id="objLogo" Label="Logo" Background="#FF000080" />
    <Node Id="objBar-code.1" Label="Bar-code.1" Background="#FF000080" />
    <Node Id="fncConcat &amp; Trim" Label="Concat &amp; Trim" Background="#FF008000" />
    <Node Id="fncEmpty fn" Label="Empty fn" Background="#FF008000" />
  </Nodes>
  <Links>
    <Link Source="Shipping Box" Target="Objects" />
    <Link Source="Shipping Box" Target="Variables" />
    <Link Source="Shipping Box" Target="Databases" />
    <Link Source="Shipping Box" Target="Functions" />
    <Link Source="Objects" Target="objText 1" />
    <Link Source="objText 1" Target="varShip To" />
    <Link Source="Objects" Target="objLogo" />
    <Link Source="Objects" Target="objBar-code.1" />
    <Link Source="objBar-code.1" Target="varArticle" />
    <Link Source="Variables" Target="varArticle" />
    <Link Source="Variables" Target="varShip To" />
    <Link Source="Variables" Target="varTab&#9;Name" />
    <Link Source="Variables" Target="varArticle" />
    <Link Source="Variables" Target="varCounter" />
    <Link Source="Variables" Target="varHidden" />
    <Link Source="Variables" Target="varMarked one" />
    <Link Source="Functions" Target="fncConcat &amp; Trim" />
    <Link Source="Functions" Target="fncEmpty fn" />
  </Links>
</DirectedGraph>
)")));
}

// Runs both writers on a label that has only variables: DOT leaves out the empty categories, while
// DGML still links the graph root to all four.
TEST(Graphs, LabelWithoutObjectsFunctionsOrDatabasesKeepsTheFourLinks)
{
    TempDir dir;
    QByteArray json = readAll(fixturePath(QStringLiteral("plain.lbl")));
    // Renaming the key hides the fixture's objects, and the file is then written as ".lbl", whose
    // base name is empty, as graphName("/labels/.lbl") also shows.
    json.replace("\"Objects\"", "\"NoObjects\"");
    // An empty graph name: "digraph " directly followed by the brace.
    OpenedLabel opened(dir.write(QStringLiteral(".lbl"), json));
    WriteDotGraph(opened.view, dir.file(QStringLiteral("g.dot")));
    EXPECT_EQ(readAll(dir.file(QStringLiteral("g.dot"))), utf8File(expectedLines(R"(
digraph {
    Variables [shape=box,style=filled,color=lightgrey];
    varClock [label="Clock",shape=box,style=filled,color=lightgrey];
    varSkipped [label="Skipped",shape=box,style=filled,color=lightgrey];
    Variables -> varClock;
    Variables -> varSkipped;
}
)")));
    WriteDgmlGraph(opened.view, dir.file(QStringLiteral("g.dgml")));
    // With an empty graph name, the four root links are kept with an empty Source attribute rather
    // than dropped.
    EXPECT_EQ(readAll(dir.file(QStringLiteral("g.dgml"))), utf16File(expectedLines(R"(
<DirectedGraph xmlns="http://schemas.microsoft.com/vs/2009/dgml">
  <Nodes>
    <Node Id="varClock" Label="Clock" Background="#FFFF0000" />
    <Node Id="varSkipped" Label="Skipped" Background="#FFFF0000" />
  </Nodes>
  <Links>
    <Link Source="" Target="Objects" />
    <Link Source="" Target="Variables" />
    <Link Source="" Target="Databases" />
    <Link Source="" Target="Functions" />
    <Link Source="Variables" Target="varClock" />
    <Link Source="Variables" Target="varSkipped" />
  </Links>
</DirectedGraph>
)")));
}

// Names that would break a DOT file: quoted where needed, escaped inside
// labels, merged where their identifiers are equal.
TEST(Graphs, HostileNamesInDot)
{
    TempDir dir;
    // Copied as "graph.lbl" so that the graph name is itself a DOT keyword.
    OpenedLabel opened(dir.copy(fixturePath(QStringLiteral("hostile.lbl")), QStringLiteral("graph.lbl")));
    // buildDotGraph returns the lines WriteDotGraph would write. The checks below test only that
    // each line is present, so line order is not pinned.
    const QStringList lines = buildDotGraph(opened.view);
    const auto has = [&lines](const char *line) {
        return lines.contains(QString::fromUtf8(line));
    };
    // The keyword graph is quoted when it is the graph name.
    EXPECT_EQ(lines.first(), QStringLiteral("digraph \"graph\"{"));
    EXPECT_TRUE(has(R"x(    "varPrice(EUR)" [label="Price(EUR)",shape=box,style=filled,color=lightgrey];)x"));
    // After the var prefix, "node" is no longer a keyword and stays bare.
    EXPECT_TRUE(has(R"x(    varnode [label="node",shape=box,style=filled,color=lightgrey];)x"));
    // An empty name leaves only the prefix, with an empty label.
    EXPECT_TRUE(has(R"x(    var [label="",shape=box,style=filled,color=lightgrey];)x"));
    // A quote survives MakeDotIdentifier, so the identifier is quoted with the quote
    // backslash-escaped, and the label escapes it the same way.
    EXPECT_TRUE(has(R"x(    "varsay\"hi\"" [label="say \"hi\"",shape=box,style=filled,color=lightgrey];)x"));
    // The spaces and the backslash vanish from the identifier; in the label the backslash is
    // doubled.
    EXPECT_TRUE(has(R"x(    varendswith [label="ends with \\",shape=box,style=filled,color=lightgrey];)x"));
    // The name is a backslash followed by a quote: the identifier keeps only the quote, and the
    // label escapes both characters.
    EXPECT_TRUE(has(R"x(    "var\"" [label="\\\"",shape=box,style=filled,color=lightgrey];)x"));
    // Č, š, Đ and đ become C, s, Dz and dz, while ć, ü, the CJK letters and the emoji stay.
    // Non-ASCII characters need no quoting.
    EXPECT_TRUE(has(R"x(    varCasćaDzurdzaü日本😀 [label="Čašća Đurđa ü 日本 😀",shape=box,style=filled,color=lightgrey];)x"));
    // The hyphens of "-->" are removed, and the ">" that remains forces quotes.
    EXPECT_TRUE(has(R"x(    "var>" [label="-->",shape=box,style=filled,color=lightgrey];)x"));
    // Digits are fine after the prefix; only an identifier that starts with a digit is quoted.
    EXPECT_TRUE(has(R"x(    var1234 [label="1234",shape=box,style=filled,color=lightgrey];)x"));
    // "Ship-To" and "ShipTo." both reduce to varShipTo, so Graphviz merges them into one node even
    // though each declaration keeps its own label.
    EXPECT_TRUE(has(R"x(    varShipTo [label="Ship-To",shape=box,style=filled,color=lightgrey];)x"));
    EXPECT_TRUE(has(R"x(    varShipTo [label="ShipTo.",shape=box,style=filled,color=lightgrey];)x"));
    // Edges use the same quoted forms as the declarations, so "varPrice(EUR)" names one node in
    // both places.
    EXPECT_TRUE(has(R"x(    objgraph -> "varPrice(EUR)";)x"));
    EXPECT_TRUE(has(R"x(    Objects -> obj9lives;)x"));
    EXPECT_TRUE(has(R"x(    "objx\"" -> "var\"";)x"));
    EXPECT_TRUE(has(R"x(    Objects -> objstrict;)x"));
    EXPECT_TRUE(has(R"x(    "funcf(x)\"q\"" [label="f(x) \"q\"",shape=ellipse,style=filled,color=firebrick1];)x"));
    // A group node is InputVariablesForFunc followed by the function's identifier, so the quotes
    // carry over into the group name.
    EXPECT_TRUE(has(R"x(    "InputVariablesForFuncf(x)\"q\"" [label="Input Variables",shape=box,style=filled,color=lightgrey];)x"));
    EXPECT_TRUE(has(R"x(    "funcf(x)\"q\"" -> "InputVariablesForFuncf(x)\"q\"";)x"));
    // A trailing backslash is dropped from the identifier and doubled in the label.
    EXPECT_TRUE(has(R"x(    dbStock [label="Stock\\",shape=box,style=filled,color=dodgerblue3];)x"));
    // dbDigraph stays bare because the keyword check applies to the whole identifier, prefix
    // included.
    EXPECT_TRUE(has(R"x(    Databases -> dbDigraph;)x"));

    // Leading digits and keywords in the graph name.
    TempDir other;
    OpenedLabel numbered(other.copy(fixturePath(QStringLiteral("hostile.lbl")), QStringLiteral("2024-box.lbl")));
    // The hyphen goes, and the leading digit of "2024box" makes the graph name quoted.
    EXPECT_EQ(buildDotGraph(numbered.view).first(), QStringLiteral("digraph \"2024box\"{"));
}

// Graphviz is installed on the Linux side only; the Windows build's DOT files
// are compared byte for byte with the Linux build's.
#ifndef _WIN32
namespace {

// Runs `dot -Tsvg` on `file`; empty when it succeeded, else what it said.
QString runDot(const QString &file)
{
    // Waits up to 60 seconds and reports a process that has not finished by then with a fixed
    // message.
    QProcess dot;
    dot.start(QStringLiteral("dot"), {QStringLiteral("-Tsvg"), file});
    if (!dot.waitForFinished(60000))
        return QStringLiteral("dot did not finish");
    // A crash or a non-zero exit returns Graphviz's standard error, which the caller's EXPECT_EQ
    // then prints.
    if (dot.exitStatus() != QProcess::NormalExit || dot.exitCode() != 0)
        return QString::fromUtf8(dot.readAllStandardError());
    return {};
}

// Node names in the SVG Graphviz drew: the <title> of each node group.
int svgNodeCount(const QString &file)
{
    // Runs dot a second time, without checking whether it finished, and counts the SVG group
    // elements whose class is exactly "node".
    QProcess dot;
    dot.start(QStringLiteral("dot"), {QStringLiteral("-Tsvg"), file});
    dot.waitForFinished(60000);
    QXmlStreamReader svg(dot.readAllStandardOutput());
    int nodes = 0;
    while (!svg.atEnd()) {
        // Only start elements are tested, so each group is counted once.
        if (svg.readNext() == QXmlStreamReader::StartElement && svg.name() == QLatin1String("g")
            && svg.attributes().value(QStringLiteral("class")) == QLatin1String("node"))
            ++nodes;
    }
    return nodes;
}

} // namespace

// Graphviz reads every DOT file we write: the samples and the hostile names.
TEST(Graphs, GraphvizReadsEveryDotFile)
{
    // Without dot on the PATH, the test fails when the CI variable is "true" and is skipped
    // otherwise.
    if (QStandardPaths::findExecutable(QStringLiteral("dot")).isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "Graphviz (dot) is not installed";
        GTEST_SKIP() << "Graphviz (dot) is not installed";
    }
    TempDir dir;
    QStringList labels;
    const QDir samples(QStringLiteral(STROVEX_SAMPLES_DIR));
    // Takes every sample label except damaged.lbl, in name order.
    for (const QString &name : samples.entryList({QStringLiteral("*.lbl")}, QDir::Files, QDir::Name)) {
        if (name != QLatin1String("damaged.lbl"))
            labels << samples.filePath(name);
    }
    // The hostile label is copied under four names, so the graph name is a keyword, starts with a
    // digit, is a keyword in other case, or holds non-ASCII letters.
    for (const char *name : {"graph.lbl", "2024-box.lbl", "Node.lbl", "Čašća 日本.lbl"})
        labels << dir.copy(fixturePath(QStringLiteral("hostile.lbl")), QString::fromUtf8(name));
    labels << dir.copy(fixturePath(QStringLiteral("shipping.lbl")), QStringLiteral("Shipping Box.lbl"));

    for (const QString &label : labels) {
        OpenedLabel opened(label);
        // Each DOT file is named after the label's complete base name; graph.dot, from graph.lbl,
        // is the file whose nodes are counted after the loop.
        const QString out = dir.file(QFileInfo(label).completeBaseName() + QStringLiteral(".dot"));
        WriteDotGraph(opened.view, out);
        // Streaming the label path names the file Graphviz rejected.
        EXPECT_EQ(runDot(out), QString()) << label.toStdString();
    }

    // Graphviz sees the nodes we meant: "Ship-To" and "ShipTo." meet in one,
    // every other name stays a node of its own. 12 variables, 5 objects,
    // 2 functions, 2 databases, 7 input/output groups, 4 categories.
    EXPECT_EQ(svgNodeCount(dir.file(QStringLiteral("graph.dot"))), 12 + 5 + 2 + 2 + 7 + 4);
}
#endif

// MakeDotIdentifier drops spaces, hyphens, slashes, backslashes, dots and ampersands, and replaces
// the listed Latin letters. Parentheses, other letters and an empty string pass through unchanged.
TEST(MakeDotIdentifier, RemovesSeparatorsAndTransliteratesByCharacter)
{
    struct Case { QString in, out; };
    const Case cases[] = {
        {QStringLiteral("Ship to - A/B\\C.D&E"), QStringLiteral("ShiptoABCDE")},
        {QStringLiteral("ČčŠšŽžĐđ"), QStringLiteral("CcSsZzDzdz")},
        // Letters that share a byte with Č or Đ in other code pages stay.
        {QStringLiteral("ÈèÐðŠ"), QStringLiteral("ÈèÐðS")},
        {QStringLiteral("Price(EUR)"), QStringLiteral("Price(EUR)")},
        {QStringLiteral("日本\U0001F600"), QStringLiteral("日本\U0001F600")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MakeDotIdentifier(c.in), c.out) << c.in.toStdString();
}

// dotId leaves an id bare when it has only letters, digits, underscores or non-ASCII characters,
// does not start with a digit, and is no DOT keyword in any letter case. Any other id is quoted,
// with its quotes and backslashes escaped. "graphs" is no keyword, and an empty id stays empty.
TEST(DotId, BareOnlyForPlainIdentifiers)
{
    struct Case { QString in, out; };
    const Case cases[] = {
        {QStringLiteral("varName_1"), QStringLiteral("varName_1")},
        {QStringLiteral("_x"), QStringLiteral("_x")},
        {QStringLiteral("Šifra"), QStringLiteral("Šifra")},
        {QStringLiteral("日本"), QStringLiteral("日本")},
        {QStringLiteral("varPrice(EUR)"), QStringLiteral("\"varPrice(EUR)\"")},
        {QStringLiteral("2024box"), QStringLiteral("\"2024box\"")},
        {QStringLiteral("graph"), QStringLiteral("\"graph\"")},
        {QStringLiteral("DiGraph"), QStringLiteral("\"DiGraph\"")},
        {QStringLiteral("strict"), QStringLiteral("\"strict\"")},
        {QStringLiteral("graphs"), QStringLiteral("graphs")},
        {QStringLiteral("var\"q\""), QStringLiteral("\"var\\\"q\\\"\"")},
        {QStringLiteral("a\\"), QStringLiteral("\"a\\\\\"")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dotId(c.in), c.out) << c.in.toStdString();
}

// graphName drops the directory and only the last suffix, so dots in directory names do not count;
// a file name that is only a suffix gives an empty graph name.
TEST(FileNames, GraphName)
{
    EXPECT_EQ(graphName(QStringLiteral("/labels/a.b/Box 10.final.lbl")), QStringLiteral("Box 10.final"));
    EXPECT_EQ(graphName(QStringLiteral("/labels/a.b/noext")), QStringLiteral("noext"));
    EXPECT_EQ(graphName(QStringLiteral("/labels/.lbl")), QString());
}

// Only a lowercase .dot ending on the file name itself selects DOT; a directory called x.dot does
// not.
TEST(FileNames, GraphFormatByExactDotExtension)
{
    EXPECT_TRUE(isDotGraphPath(QStringLiteral("/t/a.dot")));
    EXPECT_FALSE(isDotGraphPath(QStringLiteral("/t/a.DOT")));
    EXPECT_FALSE(isDotGraphPath(QStringLiteral("/t/a.Dot")));
    EXPECT_FALSE(isDotGraphPath(QStringLiteral("/t/a.dgml")));
    EXPECT_FALSE(isDotGraphPath(QStringLiteral("/t/a")));
    EXPECT_FALSE(isDotGraphPath(QStringLiteral("/t/x.dot/a")));
}
