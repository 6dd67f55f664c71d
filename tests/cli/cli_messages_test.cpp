#include "cli/listing.h"
#include "cli/progress_line.h"
#include "cli/quoting.h"
#include "cli/run_messages.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>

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
         "1 bank and 1 program file, 127 patches written to OUT; 1 file refused, 2 patches not written, 1 file given "
         "twice"},
        {{input(InputStatus::Converted, SourceKind::Bank, 128, 0),
          input(InputStatus::Duplicate, SourceKind::Bank, 0, 0), input(InputStatus::Duplicate, SourceKind::Bank, 0, 0)},
         "1 bank, 128 patches written to OUT; 2 files given twice"},
        {{}, "0 banks, 0 patches written"},
    };
    for (const Case& c : cases) {
        RunReport report;
        report.inputs = c.inputs;
        EXPECT_EQ(cli::summaryLine(report, "OUT"), c.line);
    }
}

TEST(CliReport, PathsThatWouldNotBeSeenAreQuoted) {
    const std::pair<std::string, std::string> cases[] = {
        {"bank.fxb", "bank.fxb"},
        {"my banks/bank 1.fxb", "my banks/bank 1.fxb"},
        {"", "''"},
        {" bank.fxb", "' bank.fxb'"},
        {"bank.fxb ", "'bank.fxb '"},
        {"two\nlines", "'two\\nlines'"},
        {"tab\tand\x7f\x01", "'tab\\tand\\x7f\\x01'"},
        {"it's \\ \r", "'it\\'s \\\\ \\r'"},
    };
    for (const auto& [path, shown] : cases) EXPECT_EQ(cli::shownPath(path), shown) << path;
    EXPECT_EQ(cli::shownPath(std::filesystem::path(u8"caf\u00e9")), "caf\xC3\xA9");  // UTF-8 as it is
    EXPECT_EQ(cli::quotedText("abc"), "'abc'");
}

// In the listing, a stored name that would not be seen for what it is (a
// quote at the start, a control character) is quoted; others are as stored.
TEST(CliReport, TheListingQuotesStoredNamesThatWouldNotBeSeen) {
    RunReport report;
    report.inputs = {input(InputStatus::Converted, SourceKind::Bank, 3, 0)};
    const char* names[] = {"'Quoted", "Tab\there", "It's fine"};
    for (std::size_t g = 0; g < 3; ++g) {
        report.inputs[0].programs[g].storedName = names[g];
        report.inputs[0].programs[g].state = PatchState::Listed;
        report.inputs[0].programs[g].savedVersion = 1.5f;
    }
    std::ostringstream out;
    cli::printListing(out, report, "out", false);
    EXPECT_EQ(out.str(),
              "file\tprogram\tname\tversion\tpatch\n"
              "bank.fxb\t1\t'\\'Quoted'\t1.5\tP0.repatch\n"
              "bank.fxb\t2\t'Tab\\there'\t1.5\tP1.repatch\n"
              "bank.fxb\t3\tIt's fine\t1.5\tP2.repatch\n");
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
