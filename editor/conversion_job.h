#pragma once

// What the editor chooses and the conversion consumes: the chosen banks, the
// folders and the texts the editor shows about them. Texts are copied in with
// copyBounded (support/bounded_copy.h), which cuts them to the field.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qvx {

// A path or text of the job holds at most 255 characters, counted as the
// user counts them; it is kept as UTF-8.
inline constexpr std::size_t kJobTextCharacters = 255;
inline constexpr std::size_t kJobTextSize = 4 * kJobTextCharacters + 1;  // up to four bytes each, and the NUL
inline constexpr std::size_t kMaxSourceFiles = 256;

using JobText = std::array<char, kJobTextSize>;

// A choice of more banks than the job holds, converted in parts of at most
// kMaxSourceFiles: every bank of it (its path, and its name as a summary
// shows it), and where the part in the job begins. Empty for a choice that
// fits the job.
struct ChoiceInParts {
    std::vector<std::string> paths;
    std::vector<std::string> names;
    std::size_t partStart = 0;
};

struct ConversionJob {
    // As the file dialog returned them: the summary is made from them when
    // the banks are chosen; kept so that the job holds the whole choice.
    std::array<JobText, kMaxSourceFiles> sourceNames{};
    std::array<JobText, kMaxSourceFiles> sourcePaths{};  // full path of each chosen bank
    std::int32_t sourceCount = 0;
    JobText filesText{};   // shown in the first strip
    JobText folderText{};  // shown in the second strip
    JobText bankFolder{};  // where the file dialog opens
    JobText exportFolder{};
    // The last dialog's answer, written by the commands as they take it; no
    // later step reads it.
    JobText dialogResult{};
    ChoiceInParts wholeChoice;
};

// A path or text the job's fields can hold: at most 255 characters.
bool fitsJobText(const std::string& text);

// The message that refuses a path the job cannot hold.
std::string pathTooLongMessage(const std::string& path);

// A box with an OK button and a warning icon, for what a command refuses.
inline constexpr unsigned kWarningBox = 0x30;

}  // namespace qvx
