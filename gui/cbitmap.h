#pragma once

#include <memory>

#include "gui/reference_counter.h"
#include "gui/rgba_image.h"

namespace qvx::gui {

// An image for drawing: a PNG resource of the module, decoded once. A bitmap
// whose resource is missing or damaged has no pixels and a size of 0 × 0;
// drawing it draws nothing.
class CBitmap : public CReferenceCounter {
public:
    explicit CBitmap(int resourceId);
    explicit CBitmap(RgbaImage image);

    int getWidth() const { return image.width; }
    int getHeight() const { return image.height; }
    bool isLoaded() const { return !image.isEmpty(); }
    int getResourceId() const { return resourceId; }
    const RgbaImage& pixels() const { return image; }

    // What a drawing back end keeps of this bitmap between paints (a device
    // bitmap, for instance); made by the back end on first use.
    struct NativeCache {
        virtual ~NativeCache() = default;
    };
    NativeCache* nativeCache() const { return cache.get(); }
    void setNativeCache(std::unique_ptr<NativeCache> native) const { cache = std::move(native); }

protected:
    ~CBitmap() override = default;

private:
    int resourceId = 0;
    RgbaImage image;
    mutable std::unique_ptr<NativeCache> cache;
};

}  // namespace qvx::gui
