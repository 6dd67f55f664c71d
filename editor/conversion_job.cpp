#include "editor/conversion_job.h"

#include <cstdio>

namespace qvx {

void copyJobText(JobText& field, const char* text) { std::snprintf(field.data(), field.size(), "%s", text); }

}  // namespace qvx
