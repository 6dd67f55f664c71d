#pragma once

#include <string>
#include <vector>

#include "editor/conversion_job.h"
#include "editor/editor_model.h"
#include "model/archive_choice.h"
#include "support/platform_services.h"

namespace qvx {

struct RunReport;

// The converter itself, apart from any plug-in format: the job that the
// editor fills and shows, the platform services its commands use, and the
// four commands and drops that the editor's buttons and window run.
class ConverterModel final : public EditorModel {
public:
    // Fills the job with its first values: the bank folder from the
    // synthesizer's "BankDir" setting (or "c:\"), the export folder "c:\",
    // both strip texts "None". services must outlive the model.
    explicit ConverterModel(PlatformServices& services);

    const ConversionJob& job() const override { return conversionJob; }
    ConversionJob& job() { return conversionJob; }

    // The choose-banks and choose-folder commands.
    void selectSourceFiles() override;
    void selectExportFolder() override;
    // The convert command: every chosen bank into the export folder, between
    // the start and finish messages; the finish message tells the outcome.
    // For a choice in parts, the next part is chosen then, and said so.
    void runConversion() override;
    // The help command: the document that the converter's "Help" setting names.
    void openHelpDocument() override;
    void takeDroppedFiles(const std::vector<std::string>& paths, bool ontoExportRow) override;
    // The editor's window owns the message boxes while it is open.
    void setEditorWindow(void* window) override;

    // The finish message of a run: "Finished Converting" and what happened.
    static std::string finishMessage(const RunReport& report, const std::string& exportFolder);

private:
    ConversionJob conversionJob;
    ChosenArchives chosenArchives;  // the archives the job's banks run through, as listed
    PlatformServices& platformServices;
};

}  // namespace qvx
