#include "gui/module_resources.h"

#include "gui/win32/this_module.h"

namespace qvx::gui {

// Windows keeps its resources in the module; nothing needs registering.
void registerEmbeddedPngResource(int, std::span<const std::uint8_t>) {}

std::span<const std::uint8_t> findPngResource(int id) {
    HMODULE module = thisModule();
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), "PNG");
    if (resource == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, resource);
    DWORD size = SizeofResource(module, resource);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0) return {};
    return {static_cast<const std::uint8_t*>(data), size};
}

}  // namespace qvx::gui
