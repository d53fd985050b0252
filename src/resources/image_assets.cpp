/*
 * Hands the catalogue text compiled into the program to the platform's asset loader and passes on
 * its result.
 */
#include "resources/image_assets.h"

#include "platform/widgets/image_catalog.h"

namespace orvane {
namespace {

constexpr const char* kImageAssets =
#include "image_assets.inc"
    ;

}  // namespace

bool loadImageAssets() { return platform::loadAssetCatalog(kImageAssets); }

}  // namespace orvane
