#pragma once

#include "platform/network/FileDownload.h"
#include "platform/web/WebView.h"

#include <memory>

namespace tsh
{
/**
    Downloads with the web session's cookies: reads them from the website data store first, then
    sends each hop exactly the cookies that belong to it, in one "Cookie" header. A store that
    cannot answer fails the download.
*/
std::unique_ptr<FileDownload> startSessionDownload (WebsiteDataStore&, const Url&, std::chrono::milliseconds timeout,
                                                    DownloadDelegate&, std::optional<KeptPartial> resume = std::nullopt);
} // namespace tsh
