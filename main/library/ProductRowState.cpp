/*
 * Decides what each cell of a product row shows, so the drawing code has no choices left to make.
 * productRowState looks up the product's installed version, transfer status and grants in the
 * library model once, then derives the download, install and uninstall cells from those values.
 * The product cell comes from productCellState, which depends only on the artwork at hand and the
 * colour scheme. Nothing in the model is changed, and the result holds for the moment of the call.
 */
#include "ProductRowState.h"
#include "delivery/GrantChoice.h"

namespace tsh
{
namespace
{
    // An image that is listed but not valid counts as missing, so the caller falls back instead of
    // drawing nothing.
    bool hasArtwork (const Artwork& artwork, const std::string& key)
    {
        auto found = artwork.find (key);
        return found != artwork.end() && found->second.isValid();
    }

    // The order of the branches is the priority: a status hides a resumable download, which hides
    // any grant. Signed out and with none of these, the cell stays empty rather than
    // "Unavailable".
    DownloadCellState downloadCell (const Product& product, const std::optional<std::string>& status, bool resumable,
                                    const std::optional<Grant>& installer, const std::optional<Grant>& other, bool signedIn)
    {
        DownloadCellState cell;
        if (status)
        {
            cell.kind = DownloadCell::status;
            cell.text = *status;
            cell.accessibilityLabel = product.name + " download " + *status;
        }
        else if (resumable)
        {
            cell.kind = DownloadCell::resume;
            cell.text = "Resume";
            cell.accessibilityLabel = product.name + " download interrupted, Resume";
        }
        else if (installer)
        {
            cell.kind = DownloadCell::download;
            cell.text = "Download";
            cell.grant = installer;
        }
        else if (other)
        {
            cell.kind = DownloadCell::otherArchitecture;
            // Only "arm64" reads as Apple Silicon; any other value, or no architecture at all,
            // reads as Intel.
            cell.text = other->architecture == std::optional<std::string> ("arm64") ? "Apple Silicon" : "Intel";
            cell.grant = other;
        }
        else if (signedIn)
        {
            cell.kind = DownloadCell::unavailable;
            cell.text = "Unavailable";
        }
        if (cell.accessibilityLabel.empty())
            cell.accessibilityLabel = cell.text;
        return cell;
    }
} // namespace

ProductCellState productCellState (const Artwork& artwork, const Product& product, bool darkScheme)
{
    ProductCellState cell;
    cell.name = product.name;
    cell.category = product.category;
    cell.accessibilityLabel = product.name + ", " + product.category;

    // Three of the maker's applications show their icon beside the name.
    struct AppIcon
    {
        const char* id;
        const char* key;
        int size;
    };
    for (auto icon : {AppIcon{"track-nest", "TrackNest", 22}, AppIcon{"tindle-swellforge", "Swellforge", 27},
                      AppIcon{"tindle-driftforge", "Driftforge", 27}})
    {
        // Without usable icon artwork the product isn't finished here: it goes on to the brand
        // image and then to the plain name.
        if (product.id == icon.id && hasArtwork (artwork, icon.key))
        {
            cell.lead = ProductLead::appIcon;
            cell.artworkKey = icon.key;
            cell.iconSize = icon.size;
            return cell;
        }
    }

    // The dark scheme needs the dark logo: a light one would vanish, so the name is shown instead.
    auto brand = "brands/" + product.id + (darkScheme ? "-dark" : "");
    if (hasArtwork (artwork, brand))
    {
        cell.lead = ProductLead::brand;
        cell.artworkKey = brand;
    }
    return cell;
}

ProductRowState productRowState (const LibraryState& model, const Product& product, std::string_view hostArchitecture,
                                 bool darkScheme)
{
    ProductRowState row;
    row.product = product;
    row.productCell = productCellState (model.artwork(), product, darkScheme);

    std::optional<std::string> installed;
    if (auto found = model.installed->find (product.id); found != model.installed->end())
        installed = found->second;

    std::optional<std::string> status;
    if (auto found = model.downloadStatus->find (product.id); found != model.downloadStatus->end())
        status = found->second;

    const auto installer = model.grant (product, installerKind, hostArchitecture);
    // Only asked when this computer has no installer: it names the other kind of computer.
    const auto other = installer ? std::nullopt : model.otherInstaller (product);
    const auto update = model.update (product, hostArchitecture);

    row.installedText = installed.value_or (notInstalledText);
    const bool resumable = model.resumable->contains (product.id);
    row.download = downloadCell (product, status, resumable, installer, other, model.session->has_value());

    // An installed product needs an update as well as an installer to get this button. With 1.0
    // installed and an update to 1.1 granted it reads "Update 1.1"; with nothing installed,
    // "Install".
    if (installer && (! installed || update))
    {
        row.install.shown = true;
        row.install.text = installed ? "Update " + installer->version : "Install";
        // Any status text or a resumable download disables the button, since the download cell
        // then speaks for the same product.
        row.install.enabled = ! status.has_value() && ! resumable;
        row.install.grant = installer;
    }

    if (installed)
    {
        row.uninstall.shown = true;
        // The flag is one for the whole library, so one running uninstall disables this button in
        // every row.
        row.uninstall.enabled = ! model.uninstalling.get();
        row.uninstall.accessibilityLabel = "Uninstall " + product.name;
    }
    return row;
}
} // namespace tsh
