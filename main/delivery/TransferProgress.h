#pragma once

#include <cstdint>
#include <string>

namespace tsh
{
/**
    The row's status for a download in progress: the whole percentage, never above "100%", when
    the total is known (at least one byte), else the bytes so far ("12.3 MB"). Counts of any size
    are safe.
*/
std::string progressText (std::int64_t completed, std::int64_t total);

/** A byte count in the file-size style: "0 bytes", "1 byte", "999 bytes", "12 KB", "12.3 MB", "1.23 GB". */
std::string byteCountText (std::int64_t bytes);
} // namespace tsh
