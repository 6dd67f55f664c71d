#include "cli/cli_report.h"

#include <gtest/gtest.h>
#include <sstream>

namespace qvx {
namespace {

InputOutcome input(InputStatus status, SourceKind kind, std::size_t written, std::size_t failed) {
    InputOutcome outcome;
    outcome.path = "bank.fxb";
    outcome.status = status;
    outcome.kind = kind;
    outcome.reason = status == InputStatus::Refused ? "not a VST bank or program file" : "";
    for (std::size_t i = 0; i < written + failed; ++i) {
        ProgramOutcome program;
        program.number = static_cast<int>(i + 1);
        program.file = "out/P" + std::to_string(i) + ".repatch";
        program.state = i < written ? PatchState::Written : PatchState::Failed;
        if (program.state == PatchState::Failed) program.error = "cannot create file: Permission denied";
        outcome.programs.push_back(program);
    }
    outcome.written = written;
    return outcome;
}

TEST(CliReport, SummaryLine) {
    struct Case {
        std::vector<InputOutcome> inputs;
        const char* line;
    };
    const Case cases[] = {
        {{input(InputStatus::Converted, SourceKind::Bank, 128, 0),
          input(InputStatus::Converted, SourceKind::Bank, 128, 0),
          input(InputStatus::Converted, SourceKind::Bank, 128, 0)},
         "3 banks, 384 patches written to OUT"},
        {{input(InputStatus::Converted, SourceKind::Program, 1, 0)}, "1 program file, 1 patch written to OUT"},
        {{input(InputStatus::Converted, SourceKind::Bank, 126, 2),
          input(InputStatus::Converted, SourceKind::Program, 1, 0), input(InputStatus::Refused, SourceKind::Bank, 0, 0),
          input(InputStatus::Duplicate, SourceKind::Bank, 0, 0)},
         "1 bank and 1 program file, 127 patches written to OUT; 1 file refused, 2 patches not written"},
        {{}, "0 banks, 0 patches written to OUT"},
    };
    for (const Case& c : cases) {
        RunReport report;
        report.inputs = c.inputs;
        EXPECT_EQ(cli::summaryLine(report, "OUT"), c.line);
    }
}

TEST(CliReport, DiagnosticsNameTheFolderOnceAndEachFailure) {
    RunReport report;
    report.inputs = {input(InputStatus::Refused, SourceKind::Bank, 0, 0),
                     input(InputStatus::Converted, SourceKind::Bank, 1, 1)};
    std::ostringstream err;
    cli::printDiagnostics(err, report);
    EXPECT_EQ(err.str(),
              "qvxconvert: bank.fxb: not a VST bank or program file\n"
              "qvxconvert: " +
                  std::filesystem::path("out/P1.repatch").string() + ": cannot create file: Permission denied\n");

    report.folderError = "cannot create export folder x";
    for (ProgramOutcome& p : report.inputs[1].programs) p.error = report.folderError;
    std::ostringstream once;
    cli::printDiagnostics(once, report);
    EXPECT_EQ(once.str(),
              "qvxconvert: cannot create export folder x\nqvxconvert: bank.fxb: not a VST bank or program file\n");
}

}  // namespace
}  // namespace qvx
