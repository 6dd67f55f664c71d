#pragma once

// What the editor chooses and the conversion consumes: the chosen banks, the
// folders and the texts the editor shows about them. Texts are copied in with
// copyBounded (support/bounded_copy.h), which cuts them to the field.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_model.h"

namespace qvx {

// A choice holds at most this many banks.
inline constexpr std::size_t kMaxSourceFiles = 256;

// A path or text of the job holds as much as a text the editor shows
// (kJobTextCharacters, editor/editor_model.h).
using JobText = std::array<char, kJobTextSize>;

// kMaxSourceFiles texts of the job, 261 KB, made when the first of them is
// written: a plug-in object whose editor never chose a bank holds none. Read
// before, each is empty.
class JobTexts {
public:
    JobTexts() = default;
    JobTexts(const JobTexts& other) { *this = other; }
    JobTexts& operator=(const JobTexts& other) {
        if (this != &other) texts = other.texts ? std::make_unique<Texts>(*other.texts) : nullptr;
        return *this;
    }
    JobTexts(JobTexts&&) noexcept = default;
    JobTexts& operator=(JobTexts&&) noexcept = default;

    JobText& operator[](std::size_t index) {
        if (!texts) texts = std::make_unique<Texts>();
        return (*texts)[index];
    }
    const JobText& operator[](std::size_t index) const {
        static const JobText kEmpty{};
        return texts ? (*texts)[index] : kEmpty;
    }

private:
    using Texts = std::array<JobText, kMaxSourceFiles>;
    std::unique_ptr<Texts> texts;
};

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
    JobTexts sourceNames;
    JobTexts sourcePaths;  // full path of each chosen bank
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

// Display text 0 (the chosen banks) or 1 (the export folder) of the job into
// text, which holds kJobTextSize bytes; any other index leaves text as it is.
void copyDisplayText(const ConversionJob& job, std::int32_t index, char* text);

// The message that refuses a path the job cannot hold.
std::string pathTooLongMessage(const std::string& path);

// A box with an OK button and a warning icon, for what a command refuses.
inline constexpr unsigned kWarningBox = 0x30;

}  // namespace qvx
