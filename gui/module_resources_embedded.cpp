#include "gui/module_resources.h"

#include <map>

namespace qvx::gui {
namespace {

// Built on first use, so that registrations from static initialisers of
// other files find it whatever the order of initialisation.
std::map<int, std::span<const std::uint8_t>>& embeddedResources() {
    static std::map<int, std::span<const std::uint8_t>> resources;
    return resources;
}

}  // namespace

void registerEmbeddedPngResource(int id, std::span<const std::uint8_t> bytes) { embeddedResources()[id] = bytes; }

std::span<const std::uint8_t> findPngResource(int id) {
    const auto& resources = embeddedResources();
    auto found = resources.find(id);
    return found == resources.end() ? std::span<const std::uint8_t>{} : found->second;
}

}  // namespace qvx::gui
