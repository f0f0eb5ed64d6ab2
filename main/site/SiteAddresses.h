#pragma once

#include "platform/network/Url.h"

#include <string_view>

namespace tsh
{
/** The address of one of the program's site actions. */
Url endpoint (std::string_view action);

/** Whether an address is on the maker's shop: https, the site host or its www form, port 443. */
bool shop (const Url&);

/** Whether an address is on the accepted object storage: https, port 443, the bucket on a storage host. */
bool delivery (const Url&);
} // namespace tsh
