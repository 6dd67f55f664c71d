#include "gui/cbitmap.h"

#include "gui/module_resources.h"
#include "gui/png_codec.h"

namespace qvx::gui {

CBitmap::CBitmap(int resourceId) : resourceId(resourceId) {
    if (!decodePng(findPngResource(resourceId), image)) image = RgbaImage();
}

CBitmap::CBitmap(RgbaImage image) : image(std::move(image)) {}

}  // namespace qvx::gui
