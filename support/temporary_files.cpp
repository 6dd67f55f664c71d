#include "support/temporary_files.h"

#include <atomic>
#include <list>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

namespace qvx {

std::string temporaryName(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    static const unsigned processToken = std::random_device{}();
    std::string name = ".";
    name += path.filename().string();
    name += '.';
    name += std::to_string(processToken);
    name += '-';
    name += std::to_string(counter.fetch_add(1));
    name += ".tmp";
    return name;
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

}  // namespace

bool isTemporaryName(std::string_view fileName, std::string_view extension) {
    constexpr std::string_view kEnd = ".tmp";
    if (fileName.size() <= kEnd.size() || fileName.front() != '.' || !fileName.ends_with(kEnd)) return false;
    std::string_view name = fileName.substr(1, fileName.size() - 1 - kEnd.size());
    return cutNumber(name, '-') && cutNumber(name, '.') && name.ends_with(extension);
}

std::string renameIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& path) {
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (!renamed) return {};
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return "cannot replace file: " + renamed.message();
}

// A place for each temporary file that may have a name at the same time; a
// writer holds its place's lock while its file has a name, the remover takes
// every lock and keeps them. Places are taken for a write and given back,
// not kept per thread: a thread_local object with a destructor is destroyed
// after its storage is freed, or with a wrong `this` on 32-bit, under the
// Windows threads of MinGW.
struct TemporaryFileScope::Place {
    std::mutex lock;
    std::filesystem::path temporary;  // empty while there is none
};

namespace {

struct Places {
    std::mutex lock;
    std::list<TemporaryFileScope::Place> all;  // as many as were ever in use at once; never freed
    std::vector<TemporaryFileScope::Place*> free;
};

Places& places() {
    static Places* const registry = new Places;  // never destroyed: threads may outlive static destruction
    return *registry;
}

TemporaryFileScope::Place& takePlace() {
    Places& registry = places();
    std::lock_guard lock(registry.lock);
    if (registry.free.empty()) return registry.all.emplace_back();
    TemporaryFileScope::Place& place = *registry.free.back();
    registry.free.pop_back();
    return place;
}

}  // namespace

// The place is locked after the registry is let go, and let go before the
// registry is locked again, so that no writer waits for the registry while
// holding its place, which the remover needs.
TemporaryFileScope::TemporaryFileScope() : place_(takePlace()) { place_.lock.lock(); }

TemporaryFileScope::~TemporaryFileScope() {
    place_.temporary.clear();
    place_.lock.unlock();
    Places& registry = places();
    std::lock_guard lock(registry.lock);
    registry.free.push_back(&place_);
}

void TemporaryFileScope::named(const std::filesystem::path& temporary) { place_.temporary = temporary; }

void TemporaryFileScope::unnamed() { place_.temporary.clear(); }

void removeOwnTemporaryFiles() {
    places().lock.lock();
    for (TemporaryFileScope::Place& place : places().all) {
        place.lock.lock();
        std::error_code ignored;
        if (!place.temporary.empty()) std::filesystem::remove(place.temporary, ignored);
    }
}

}  // namespace qvx
