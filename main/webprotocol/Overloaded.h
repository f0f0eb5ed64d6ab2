#pragma once

namespace tsh::webprotocol
{
/** One handler per message type for std::visit: Overloaded{[] (const Load&) {…}, [] (const auto&) {}}. */
template <typename... Handlers>
struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};
} // namespace tsh::webprotocol
