#pragma once

#include "library/LibraryState.h"

#include <string>

namespace tsh
{
/** The hint under the table while nobody is signed in and no other message is shown. */
inline constexpr const char* signedOutHint = "Create an account or sign in to download released apps.";

/** The text of the library's message line; empty when the line is not shown. */
inline std::string messageLine (const LibraryState& model)
{
    if (! model.message->empty())
        return model.message.get();
    return model.session->has_value() ? std::string() : std::string (signedOutHint);
}
} // namespace tsh
