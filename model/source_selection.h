#pragma once

// Choosing the source banks: the open-file dialog, what it returns, and the
// summary that the first strip shows.

#include <filesystem>
#include <string>
#include <vector>

#include "editor/conversion_job.h"
#include "model/archive_choice.h"
#include "model/left_out.h"
#include "support/platform_services.h"

namespace qvx {

inline constexpr std::size_t kFileDialogBufferSize = 5000;  // characters
// Explorer style, several files at once, the folder must exist.
inline constexpr unsigned kOpenFilesDialogFlags = 0x80A00;
inline constexpr std::size_t kSummaryLimit = 100;
// What the dialog offers: banks, and zip archives, which stand for the banks
// and program files inside them.
inline constexpr const char* kSourceFilter = "*.fxb;*.zip";

// What the dialog chose: for one file its full path in names[0] and its
// folder (with the separator); for several the folder as the dialog gives
// it and the bare names in the dialog's order.
struct FileChoice {
    std::string folder;
    std::vector<std::string> names;
    bool single = false;
};

// Splits the dialog's buffer: one path when the name starts inside the first
// text, otherwise the folder followed by the names, each ended by NUL.
FileChoice parseFileDialogBuffer(const char* buffer, std::size_t size, std::size_t fileOffset);

// Appends the names while the summary so far and the name stay below 100
// characters, joined by ", "; ends in ".." when a name was left out or the
// list itself was cut.
std::string summariseChoice(const std::vector<std::string>& names, bool listWasCut);

// Runs the dialog; the number of files chosen, 0 on cancel. An initial name
// of "!" stands for none.
std::size_t openFilesDialog(PlatformServices& services, const char* title, const char* initialFolder,
                            const char* filter, const char* initialName, FileChoice& choice);

// The first command: a new choice replaces the job's banks and summary; a
// cancelled dialog keeps the previous choice, and a choice whose paths do not
// fit the job's fields is refused with a message.
// The archives of the choice go into archives.
void selectSourceFiles(ConversionJob& job, ChosenArchives& archives, PlatformServices& services);

// Banks chosen in the dialog or dropped onto the editor: the path of each,
// the name the summary shows for it (the full path when one bank was chosen,
// the bare name when several were), the folder where the next dialog opens,
// and whether the choice was cut to fit.
struct BankChoice {
    std::vector<std::string> paths;
    std::vector<std::string> names;
    std::string folder;
    bool listWasCut = false;
    ChosenArchives archives;  // those that paths run through
};

// Puts a choice into the job as the dialog's choice goes there: each path
// and the folder of at most 255 characters, or else the whole choice
// refused with a message and the job left as it was. A choice of more than
// 256 banks is converted in parts: the job holds the first 256 (the summary
// ending in ".."), a message says so, and each conversion takes the next
// part into the job (takeNextPart). True when the choice was taken; its
// archives then replace archives.
bool takeBankChoice(ConversionJob& job, ChosenArchives& archives, PlatformServices& services, BankChoice choice);

// The banks of the parts before the one in the job, in their order: a
// conversion names them first (RunOptions::namedBefore), so that the part's
// patches get the names one conversion of the whole choice gives them.
std::vector<RunInput> convertedInEarlierParts(const ConversionJob& job, const ChosenArchives& archives);

// After a conversion of a part: puts the next part into the job and says so,
// or says that it was the last; empty for a choice that was not in parts.
std::string takeNextPart(ConversionJob& job);

}  // namespace qvx
