#include "EffectDownload.h"
#include "platform/files/BundleResources.h"

namespace tsh
{
// Apart from the rest of EffectDownload so that tools checking lists do not carry the program's resources.
const std::vector<EffectDownload>& EffectDownload::catalogue()
{
    // Initialised once, on first use, safely when two threads get here together.
    static const std::vector<EffectDownload> list = []
    {
        auto bytes = BundleResources::besideExecutable().read ("effect-downloads", "json");
        if (! bytes)
            return std::vector<EffectDownload>{};
        return check (*bytes).release().value_or (std::vector<EffectDownload>{});
    }();
    return list;
}
} // namespace tsh
