#pragma once

namespace tsh::webprotocol
{
/** One handler per message type for std::visit: Overloaded{[] (const Load&) {…}, [] (const auto&) {}}. */
template <typename... Handlers>
struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};

// Written out for compilers without aggregate deduction (clang 14 builds the fuzz targets).
template <typename... Handlers>
Overloaded (Handlers...) -> Overloaded<Handlers...>;
} // namespace tsh::webprotocol
