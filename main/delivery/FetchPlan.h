#pragma once

#include "EffectDownload.h"
#include "records/Grant.h"

#include <optional>
#include <vector>

namespace tsh
{
/** What a granted download starts with: the verified release it must prove to be, if any. */
struct FetchPlan
{
    std::optional<EffectDownload> effect;

    bool operator== (const FetchPlan&) const = default;
};

/** "tsh_fetch" links: the admin-post path with the action "tsh_fetch" among its query items. */
bool isFetchActionLink (const Url&);

/**
    Whether a grant the user chose may be downloaded, and with which verified release: it must
    start on the shop, be one of the session's own grants (same product, kind and address), and be
    a fetch-action link or one that a verified release recognises. No value: the request is
    dropped without a word.
*/
std::optional<FetchPlan> planFetch (const Grant&, const std::optional<AccountLibrary>& session,
                                    const std::vector<EffectDownload>& verified);
} // namespace tsh
