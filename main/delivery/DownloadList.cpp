/*
 * Keeps the downloads in two orders: the entries newest first, and a queue of waiting ids, oldest
 * request first. Adding or requeuing puts an id at the back of the queue; starting or ending takes
 * it out. Nothing is started here: the caller asks which ids fit under the limit, then reports
 * each step back. Progress reports leave one byte sample per id, from which the smoothed speed and
 * the time left are worked out.
 */
#include "DownloadList.h"

#include <algorithm>
#include <cmath>

namespace tsh
{
namespace
{
    // Weight of the newest measurement in the speed shown: smooth enough not to jump each report.
    constexpr double newestWeight = 0.3;
} // namespace

std::optional<std::chrono::seconds> DownloadEntry::timeLeft() const
{
    if (state != DownloadState::downloading || ! size || ! bytesPerSecond || *bytesPerSecond <= 0)
        return std::nullopt;
    // Bytes beyond the announced size count as nothing left. Rounding up keeps zero for a finished
    // transfer: 1000 bytes at 300 a second give 4 seconds.
    auto left = static_cast<double> (std::max<std::int64_t> (*size - bytes, 0)) / *bytesPerSecond;
    return std::chrono::seconds (static_cast<std::int64_t> (std::ceil (left)));
}

std::uint64_t DownloadList::add (const std::string& product, const std::string& fileName)
{
    DownloadEntry fresh;
    fresh.id = nextId++;
    fresh.product = product;
    fresh.fileName = fileName;
    newestFirst.insert (newestFirst.begin(), fresh);
    queueOrder.push_back (fresh.id);
    return fresh.id;
}

DownloadEntry* DownloadList::entry (std::uint64_t id)
{
    auto found = std::find_if (newestFirst.begin(), newestFirst.end(), [id] (const auto& e) { return e.id == id; });
    return found == newestFirst.end() ? nullptr : &*found;
}

const DownloadEntry* DownloadList::find (std::uint64_t id) const
{
    auto found = std::find_if (newestFirst.begin(), newestFirst.end(), [id] (const auto& e) { return e.id == id; });
    return found == newestFirst.end() ? nullptr : &*found;
}

size_t DownloadList::downloadingNow() const
{
    // An entry being verified is not counted, so its slot is free for the next in the queue.
    return static_cast<size_t> (std::count_if (newestFirst.begin(), newestFirst.end(),
                                               [] (const auto& e) { return e.state == DownloadState::downloading; }));
}

std::vector<std::uint64_t> DownloadList::startable() const
{
    // The inner min keeps the unsigned subtraction from wrapping when more are running than the
    // limit. With a limit of 3, two downloading and four queued, only the first queued id is
    // returned.
    auto free = atOnce - std::min (atOnce, downloadingNow());
    return {queueOrder.begin(), queueOrder.begin() + static_cast<std::ptrdiff_t> (std::min (free, queueOrder.size()))};
}

bool DownloadList::mayStart (std::uint64_t id) const
{
    auto now = startable();
    return std::find (now.begin(), now.end(), id) != now.end();
}

size_t DownloadList::waitingBefore (std::uint64_t id) const
{
    auto at = std::find (queueOrder.begin(), queueOrder.end(), id);
    // Zero means either next in line or not queued at all.
    return at == queueOrder.end() ? 0 : static_cast<size_t> (at - queueOrder.begin());
}

void DownloadList::started (std::uint64_t id)
{
    std::erase (queueOrder, id);
    if (auto* e = entry (id))
    {
        e->state = DownloadState::downloading;
        e->bytesPerSecond.reset();
    }
}

void DownloadList::named (std::uint64_t id, const std::string& fileName, const std::filesystem::path& file)
{
    if (auto* e = entry (id))
    {
        e->fileName = fileName;
        e->file = file;
    }
}

void DownloadList::progressed (std::uint64_t id, std::int64_t bytes, std::optional<std::int64_t> size, Clock::time_point now)
{
    auto* e = entry (id);
    if (e == nullptr)
        return;
    auto sample = std::find_if (lastSamples.begin(), lastSamples.end(), [id] (const auto& s) { return s.id == id; });
    if (sample != lastSamples.end())
    {
        auto seconds = std::chrono::duration<double> (now - sample->at).count();
        // Two reports at the same instant would divide by zero, and a count that went back would
        // give a negative speed. Such a report still replaces the sample, so the next measurement
        // starts from it.
        if (seconds > 0 && bytes >= sample->bytes)
        {
            auto measured = static_cast<double> (bytes - sample->bytes) / seconds;
            // The first measurement is taken whole; later ones are blended: 1000 shown and 2000
            // measured give 700 + 600 = 1300.
            e->bytesPerSecond = e->bytesPerSecond ? *e->bytesPerSecond * (1 - newestWeight) + measured * newestWeight : measured;
        }
        *sample = {id, bytes, now};
    }
    else
        lastSamples.push_back ({id, bytes, now});
    e->bytes = bytes;
    e->size = size;
}

void DownloadList::ended (std::uint64_t id, DownloadState state, const std::string& message)
{
    std::erase (queueOrder, id);
    // Were the sample kept, the first report after a requeue would spread its bytes over the whole
    // pause and show too low a speed.
    std::erase_if (lastSamples, [id] (const auto& s) { return s.id == id; });
    if (auto* e = entry (id))
    {
        e->state = state;
        e->message = message;
        e->bytesPerSecond.reset();
    }
}

void DownloadList::requeued (std::uint64_t id)
{
    auto* e = entry (id);
    // A second call finds the entry already queued and stops here, so the id cannot enter the
    // queue twice.
    if (e == nullptr || e->state != DownloadState::interrupted)
        return;
    e->state = DownloadState::queued;
    e->message.clear();
    queueOrder.push_back (id);
}

std::string downloadStateText (const DownloadEntry& e)
{
    switch (e.state)
    {
        case DownloadState::queued:
            return "Waiting for other downloads";
        case DownloadState::downloading:
            return "Downloading";
        case DownloadState::verifying:
            return "Checking\xe2\x80\xa6";
        case DownloadState::saved:
            return "Saved";
        case DownloadState::handedOff:
            return "Handed to the installer";
        case DownloadState::interrupted:
            return "Interrupted";
        case DownloadState::cancelled:
            return "Cancelled";
        // Leaves the switch so that the message, if there is one, can be appended below.
        case DownloadState::failed:
            break;
    }
    return e.message.empty() ? "Failed" : "Failed: " + e.message;
}
} // namespace tsh
