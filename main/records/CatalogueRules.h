#pragma once

#include "Product.h"
#include "platform/threads/Failure.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tsh
{
/**
    The outcome of checking a catalogue document: the products, or in their place the first rule it
    broke, in a sentence naming the rule and where.
*/
using CatalogueVerdict = ValueOrFailure<std::vector<Product>>;

inline constexpr size_t maximumCatalogueSize = 1'048'576;

/** Applies every acceptance rule, in order; the first failing rule rejects the whole document. */
CatalogueVerdict checkCatalogue (std::span<const char> document);

/** Decodes a document as products without any acceptance rule; no value if it is not an array of products. */
std::optional<std::vector<Product>> decodeProducts (std::span<const char> document);
} // namespace tsh
