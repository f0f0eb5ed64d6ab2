#pragma once

#include "LibraryState.h"
#include "records/Grant.h"
#include "records/Product.h"

#include <optional>
#include <string>
#include <string_view>

namespace tsh
{
/** The uninstall button's help text. */
inline constexpr const char* uninstallHelp =
    "Move installed bundles to the Trash. Keep licences, presets and separate sample libraries.";

/** The resume button's help text. */
inline constexpr const char* resumeHelp = "The download was interrupted. Continue it from where it stopped.";

/** Shown in the installed column for a product that is not installed. */
inline constexpr const char* notInstalledText = "\xe2\x80\x94"; // an em dash

/** How the first line of the product cell looks. */
enum class ProductLead
{
    name,    // the name in the headline style
    appIcon, // an application icon of `iconSize` points, then the name
    brand    // the brand image alone
};

struct ProductCellState
{
    ProductLead lead = ProductLead::name;
    std::string artworkKey; // the image to draw, for the icon and brand looks
    int iconSize = 0;       // the icon's square size in points, for the icon look
    std::string name;
    std::string category;
    std::string accessibilityLabel;

    bool operator== (const ProductCellState&) const = default;
};

enum class DownloadCell
{
    empty,
    status,            // a transfer's progress or outcome
    download,          // the installer for this computer
    otherArchitecture, // only an installer for the other kind of computer
    resume,            // a download that broke off, to continue from where it stopped
    unavailable
};

struct DownloadCellState
{
    DownloadCell kind = DownloadCell::empty;
    std::string text;
    std::string accessibilityLabel;
    std::optional<Grant> grant; // what the button fetches

    bool operator== (const DownloadCellState&) const = default;
};

struct InstallCellState
{
    bool shown = false;
    std::string text;
    bool enabled = false;
    std::optional<Grant> grant;

    bool operator== (const InstallCellState&) const = default;
};

struct UninstallCellState
{
    bool shown = false;
    bool enabled = false;
    std::string accessibilityLabel;

    bool operator== (const UninstallCellState&) const = default;
};

/** Everything one product row shows, decided from the model; the row only draws it. */
struct ProductRowState
{
    Product product;
    ProductCellState productCell;
    std::string installedText;
    DownloadCellState download;
    InstallCellState install;
    UninstallCellState uninstall;

    bool operator== (const ProductRowState&) const = default;
};

/** The product cell of a row: an application icon, the brand image for the colour scheme, or the name. */
ProductCellState productCellState (const Artwork&, const Product&, bool darkScheme);

/** What the row of a product shows on this computer, in the light or the dark colour scheme. */
ProductRowState productRowState (const LibraryState&, const Product&, std::string_view hostArchitecture, bool darkScheme);
} // namespace tsh
