#include "LibraryState.h"
#include "ProductVersion.h"
#include "../delivery/GrantChoice.h"

namespace tsh
{
std::optional<Grant> LibraryState::grant (const Product& product, std::string_view kind) const
{
    return grant (product, kind, hostArchitecture());
}

std::optional<Grant> LibraryState::grant (const Product& product, std::string_view kind, std::string_view hostArchitecture) const
{
    return bestGrant (session.get(), product.id, kind, hostArchitecture);
}

std::optional<Grant> LibraryState::otherInstaller (const Product& product) const
{
    return bestGrant (session.get(), product.id, installerKind, std::nullopt);
}

bool LibraryState::update (const Product& product) const
{
    return update (product, hostArchitecture());
}

bool LibraryState::update (const Product& product, std::string_view hostArchitecture) const
{
    auto version = installed->find (product.id);
    if (version == installed->end())
        return false;

    auto installer = grant (product, installerKind, hostArchitecture);
    if (! installer || installer->version.empty())
        return false;

    return ProductVersion::newer (installer->version, version->second);
}
} // namespace tsh
