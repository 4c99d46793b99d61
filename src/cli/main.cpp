/*
 * Starts the command-line tool. It creates a console-only Qt application and the two standard
 * streams, then picks the program designer and installs its resolver as a scoped service. The
 * parsed arguments then go to runCli, whose status is the exit code.
 */
#include "cli/cli.h"
#include "platform/console.h"
#include "platform/services.h"
#include "sim/sim_designer.h"

#include <QCoreApplication>

#include <variant>

int main(int argc, char **argv)
{
    // No QGuiApplication: the tool runs where there is no display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("strovex-cli"));
    strovex::StandardStream out(stdout);
    strovex::StandardStream err(stderr);
    const strovex::sim::ProgramDesigner designer = strovex::sim::programDesigner();
    // Without a resolver no command can run, so the designer's error goes to stderr and the tool
    // exits with the usage status.
    if (!designer.resolver) {
        err.text() << designer.error << '\n';
        return strovex::CliUsage;
    }
    const strovex::ScopedServices chosenDesigner({.designerResolver = designer.resolver});

    strovex::CliOptions options;
    options.progressLine = strovex::isTerminal(stderr);
    return std::visit([&](const auto &args) { return strovex::runCli(args, out.text(), err.text(), options); },
                      strovex::programArguments(argc, argv));
}
