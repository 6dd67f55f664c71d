#pragma once

#include "support/platform_services.h"

namespace qvx {

// Opens the help document named by the converter's "Help" setting, when the
// setting exists and the file can be read; otherwise does nothing.
void openHelpDocument(PlatformServices& services);

}  // namespace qvx
