#include "model/converter_model.h"

#include <algorithm>
#include <filesystem>

#include "conversion/conversion_run.h"
#include "model/dropped_files.h"
#include "model/folder_selection.h"
#include "model/help_command.h"
#include "model/source_selection.h"
#include "report/run_summary.h"
#include "support/bounded_copy.h"
#include "support/utf8_text.h"

namespace qvx {

ConverterModel::ConverterModel(PlatformServices& services) : platformServices(services) {
    copyBounded(conversionJob.exportFolder, "c:\\");
    // At most 254 characters, as the value was always read: 255 bytes with its NUL.
    const std::string bankDir = platformServices.readSynthSetting("BankDir", 254);
    copyBounded(conversionJob.bankFolder, bankDir.empty() ? "c:\\" : bankDir.c_str());
    copyBounded(conversionJob.filesText, "None");
    copyBounded(conversionJob.folderText, "None");
}

void ConverterModel::selectSourceFiles() { qvx::selectSourceFiles(conversionJob, chosenArchives, platformServices); }

void ConverterModel::selectExportFolder() { qvx::selectExportFolder(conversionJob, platformServices); }

void ConverterModel::openHelpDocument() { qvx::openHelpDocument(platformServices); }

void ConverterModel::takeDroppedFiles(const std::vector<std::string>& paths, bool ontoExportRow) {
    qvx::takeDroppedFiles(conversionJob, chosenArchives, platformServices, paths, ontoExportRow);
}

void ConverterModel::setEditorWindow(void* window) { platformServices.setMessageOwner(window); }

void ConverterModel::runConversion() {
    if (conversionJob.sourceCount <= 0) return;
    platformServices.showMessage("Started Converting", 0);

    const auto count = static_cast<std::size_t>(std::min<std::int32_t>(conversionJob.sourceCount, kMaxSourceFiles));
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i) paths.emplace_back(conversionJob.sourcePaths[i].data());
    // A zip may have changed since it was chosen: it is checked again as it
    // was then, and converted only as it was.
    for (const auto& archive : chosenArchives) archive->checkAgain(defaultJobs());
    const std::vector<RunInput> inputs = inputsOfJob(paths, chosenArchives);

    RunOptions options;
    options.exportFolder = pathFromUtf8(conversionJob.exportFolder.data());
    options.productId = QVX_DEVICE_PRODUCT_ID;
    options.jobs = defaultJobs();
    options.keepWrittenPrograms = false;
    options.namedBefore = convertedInEarlierParts(conversionJob, chosenArchives);
    const RunReport report = qvx::runConversion(inputs, options);

    std::string message = finishMessage(report, conversionJob.exportFolder.data());
    // A part that did not reach the export folder stays in the job.
    if (report.folderError.empty()) message += takeNextPart(conversionJob);
    platformServices.showMessage(message.c_str(), 0);
}

std::string ConverterModel::finishMessage(const RunReport& report, const std::string& exportFolder) {
    const RunCounts counts = report.counts();
    std::string message = "Finished Converting\n\n" + patchesInPlaceText(counts, exportFolder);

    // What the banks say of themselves that was not followed: the run is
    // complete all the same.
    std::string warnings;
    for (const RunProblem& warning : report.warnings()) {
        warnings += '\n';
        warnings += utf8FromPath(warning.subject.filename());
        warnings += ": ";
        warnings += warning.reason;
    }
    if (counts.refused == 0 && counts.failed == 0) return warnings.empty() ? message : message + "\n" + warnings;

    message += "\n";
    if (counts.refused > 0) message += "\n" + counted(counts.refused, "bank", "banks") + " refused";
    if (counts.failed > 0) message += "\n" + counted(counts.failed, "file", "files") + " not written";

    const ShownProblems problems = problemsToShow(report);
    message += "\n";
    for (const RunProblem& problem : problems.shown) {
        message += "\n";
        if (problem.hasSubject) message += utf8FromPath(problem.subject.filename()) + ": ";
        message += problem.reason;
    }
    for (const auto& [reason, count] : problems.more) message += "\n" + moreText(reason, count);
    if (!warnings.empty()) message += "\n" + warnings;
    return message;
}

}  // namespace qvx
