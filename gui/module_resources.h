#pragma once

#include <cstdint>
#include <span>

namespace qvx::gui {

// The bytes of a PNG resource of the module by its id; empty when the module
// has none. On Windows they are the module's resources of type "PNG" (the
// module that holds this code, so a plug-in DLL finds its own); elsewhere
// they are tables that embedded sources register at start-up.
std::span<const std::uint8_t> findPngResource(int id);

// Makes bytes findable by id where the system has no module resources. The
// bytes must live as long as the program; a later entry for an id wins.
void registerEmbeddedPngResource(int id, std::span<const std::uint8_t> bytes);

}  // namespace qvx::gui
