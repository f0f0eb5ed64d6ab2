#include "SessionDownload.h"
#include "platform/threads/MessageThread.h"
#include "site/WebSessionRules.h"

namespace tsh
{
namespace
{
    class SessionDownload final : public FileDownload
    {
    public:
        SessionDownload (WebsiteDataStore& store, Url address, std::chrono::milliseconds limit, DownloadDelegate& d,
                         std::optional<KeptPartial> kept)
            : url (std::move (address))
            , timeout (limit)
            , delegate (d)
            , resume (std::move (kept))
        {
            // The store's answer may come after this object is gone or cancelled; it is then dropped.
            store.allCookies (
                lifetime.wrap ([this] (std::optional<std::vector<WebCookie>> cookies) { begin (std::move (cookies)); }));
        }

        void cancel() override
        {
            lifetime.revoke();
            if (download != nullptr)
                download->cancel();
        }

    private:
        void begin (std::optional<std::vector<WebCookie>> cookies)
        {
            if (! cookies)
                return delegate.failed (Failure{"The web session's cookies could not be read."});
            auto headersFor = [all = std::move (*cookies)] (const Url& hop)
            { return cookieHeaderFields (cookiesForLink (all, hop)); };
            download = startFileDownload ({url, timeout, std::move (headersFor), resume}, delegate);
        }

        Url url;
        std::chrono::milliseconds timeout;
        DownloadDelegate& delegate;
        std::optional<KeptPartial> resume;
        std::unique_ptr<FileDownload> download;
        LifetimeGuard lifetime;
    };
} // namespace

std::unique_ptr<FileDownload> startSessionDownload (WebsiteDataStore& store, const Url& url, std::chrono::milliseconds timeout,
                                                    DownloadDelegate& delegate, std::optional<KeptPartial> resume)
{
    assertMessageThread();
    return std::make_unique<SessionDownload> (store, url, timeout, delegate, std::move (resume));
}
} // namespace tsh
