#pragma once

#include <string>

#include "support/platform_services.h"

namespace qvx {

// The help page that ships beside the plug-in's module.
inline constexpr const char* kHelpPageName = "QVX_RE_Converter Help.html";

// The help command, which always helps: the document named by the
// converter's "Help" setting when it exists and can be read; otherwise the
// help page beside the module when that can be read; otherwise a message
// with the version and how to use the editor.
void openHelpDocument(PlatformServices& services);

// The message shown when there is no help document.
std::string helpMessage();

}  // namespace qvx
