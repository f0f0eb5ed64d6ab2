/*
 * Picks the grant that suits a product and tells whether its installer is newer than the installed
 * version. indexGrants() groups the session's grants by product, the lookups pass one product's
 * group to bestGrant(), and update() compares versions. The index holds pointers into the
 * session's own grants, so it must be rebuilt whenever those are replaced.
 */
#include "LibraryState.h"
#include "delivery/GrantChoice.h"
#include "records/ProductVersion.h"

namespace tsh
{
std::optional<Grant> LibraryState::grant (const Product& product, std::string_view kind) const
{
    return grant (product, kind, hostArchitecture());
}

namespace
{
    const std::vector<const Grant*> noGrants;
}

void LibraryState::indexGrants()
{
    // Without a session the index stays empty, and each lookup then falls back to noGrants.
    grantsByProduct.clear();
    if (session->has_value())
        for (const auto& grant : session.get()->grants)
            grantsByProduct[grant.product].push_back (&grant);
}

std::optional<Grant> LibraryState::grant (const Product& product, std::string_view kind, std::string_view hostArchitecture) const
{
    auto found = grantsByProduct.find (product.id);
    return bestGrant (found != grantsByProduct.end() ? found->second : noGrants, product.id, kind, hostArchitecture);
}

std::optional<Grant> LibraryState::otherInstaller (const Product& product) const
{
    auto found = grantsByProduct.find (product.id);
    return bestGrant (found != grantsByProduct.end() ? found->second : noGrants, product.id, installerKind, std::nullopt);
}

bool LibraryState::update (const Product& product) const
{
    return update (product, hostArchitecture());
}

bool LibraryState::update (const Product& product, std::string_view hostArchitecture) const
{
    // A product that is not installed has no update, whatever installers it is granted.
    auto version = installed->find (product.id);
    if (version == installed->end())
        return false;

    auto installer = grant (product, installerKind, hostArchitecture);
    if (! installer || installer->version.empty())
        return false;

    return ProductVersion::newer (installer->version, version->second);
}
} // namespace tsh
