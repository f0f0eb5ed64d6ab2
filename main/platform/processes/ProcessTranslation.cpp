#include "ProcessTranslation.h"

namespace tsh
{
std::optional<std::int32_t> queryProcessTranslated()
{
    // No Linux kernel runs programs translated behind their back; the query is unknown here.
    return std::nullopt;
}
} // namespace tsh
