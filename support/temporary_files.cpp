#include "support/temporary_files.h"

#include <atomic>
#include <mutex>
#include <random>

#include "support/utf8_text.h"

namespace qvx {

namespace {
constexpr std::string_view kTemporaryEnd = ".tmp";
}  // namespace

std::filesystem::path temporaryName(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    static const unsigned processToken = std::random_device{}();
    std::string name = ".";
    name += utf8FromPath(path.filename());
    name += '.';
    name += std::to_string(processToken);
    name += '-';
    name += std::to_string(counter.fetch_add(1));
    name += kTemporaryEnd;
    return pathFromUtf8(name);
}

namespace {

// Cuts a number of one to ten decimal digits and the separator before it
// from the end of text.
bool cutNumber(std::string_view& text, char separator) {
    std::size_t digits = 0;
    while (digits < text.size() && text[text.size() - 1 - digits] >= '0' && text[text.size() - 1 - digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 10 || digits == text.size() || text[text.size() - 1 - digits] != separator)
        return false;
    text.remove_suffix(digits + 1);
    return true;
}

constexpr std::string_view kNotYetLockedEnd = ".new";

bool hasTemporaryForm(std::string_view fileName, std::string_view extension, std::string_view end) {
    if (fileName.size() <= end.size() || fileName.front() != '.' || !fileName.ends_with(end)) return false;
    std::string_view name = fileName.substr(1, fileName.size() - 1 - end.size());
    return cutNumber(name, '-') && cutNumber(name, '.') && name.ends_with(extension);
}

}  // namespace

bool isTemporaryName(std::string_view fileName, std::string_view extension) {
    return hasTemporaryForm(fileName, extension, kTemporaryEnd);
}

std::filesystem::path notYetLockedName(const std::filesystem::path& temporary) {
    std::string name = utf8FromPath(temporary);
    name.replace(name.size() - kTemporaryEnd.size(), kTemporaryEnd.size(), kNotYetLockedEnd);
    return pathFromUtf8(name);
}

bool isNotYetLockedName(std::string_view fileName, std::string_view extension) {
    return hasTemporaryForm(fileName, extension, kNotYetLockedEnd);
}

namespace {

// Every scope that exists, linked through the scopes themselves. The remover
// takes this lock and keeps it, then each scope's own lock, which a scope's
// thread holds while its temporary file's name is made or renamed.
struct Scopes {
    std::mutex lock;
    TemporaryFileScope* first = nullptr;
};

Scopes& scopes() {
    static Scopes* const all = new Scopes;  // never destroyed: threads may outlive static destruction
    return *all;
}

}  // namespace

TemporaryFileScope::TemporaryFileScope() {
    {
        std::lock_guard listed(scopes().lock);
        next_ = scopes().first;
        if (next_) next_->previous_ = this;
        scopes().first = this;
    }
    lock_.lock();
}

TemporaryFileScope::~TemporaryFileScope() {
    temporary_.clear();
    lock_.unlock();
    std::lock_guard listed(scopes().lock);
    if (previous_)
        previous_->next_ = next_;
    else
        scopes().first = next_;
    if (next_) next_->previous_ = previous_;
}

void TemporaryFileScope::named(const OutputFolder& folder, const std::filesystem::path& temporary) {
    folder_ = &folder;
    temporary_ = temporary;
}

void TemporaryFileScope::unnamed() { temporary_.clear(); }

void removeOwnTemporaryFiles() {
    scopes().lock.lock();
    for (TemporaryFileScope* scope = scopes().first; scope; scope = scope->next_) {
        scope->lock_.lock();
        if (!scope->temporary_.empty()) removeTemporaryFile(*scope->folder_, scope->temporary_);
    }
}

}  // namespace qvx
