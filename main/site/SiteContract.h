#pragma once

#include "BuildSettings.h"

#include <string>
#include <string_view>

/**
    What the program sends to the maker's site and relies on in its answers, in one place.
    Every address is "https://" + the site host + a path.
*/
namespace tsh::site
{
// Addresses on the site host.
inline constexpr std::string_view cataloguePath = "/wp-content/plugins/tindle-hub-accounts/catalogue.json";
inline constexpr std::string_view adminPostPath = "/wp-admin/admin-post.php";
inline constexpr std::string_view actionPrefix = "/wp-admin/admin-post.php?action=tsh_";
inline constexpr std::string_view signInPath = "/wp-login.php";
inline constexpr std::string_view accountPath = "/my-account/";
inline constexpr std::string_view downloadsPath = "/my-account/downloads/";
inline constexpr std::string_view releasePagePath = "/tindle-hub/";

// The program's own admin-post actions (appended to the action prefix).
namespace action
{
    inline constexpr std::string_view library = "library";
    inline constexpr std::string_view registration = "register";
    inline constexpr std::string_view entry = "entry";
    inline constexpr std::string_view logout = "logout";
    inline constexpr std::string_view fetch = "fetch";
} // namespace action

// The sign-in page's query items.
inline constexpr std::string_view redirectItem = "redirect_to";
inline constexpr std::string_view standardLoginItem = "wpaas-standard-login";

// Form fields and page texts the account scripts rely on.
inline constexpr std::string_view userField = "log";
inline constexpr std::string_view passwordField = "pwd";
inline constexpr std::string_view rememberField = "rememberme";
inline constexpr std::string_view codeField = "authcode";
inline constexpr std::string_view backupCodeField = "backup_code";
inline constexpr std::string_view emailField = "email";
inline constexpr std::string_view authenticatorRequiredText = "enable an authenticator";
inline constexpr std::string_view registerFormSelector = "form.register,form.woocommerce-form-register";
inline constexpr std::string_view customerAreaSelector = ".woocommerce-MyAccount-content";
inline constexpr std::string_view shopDownloadItem = "download_file";
inline constexpr std::string_view shopDownloadKeyItem = "key";

// Object storage: the bucket, in virtual-host form ("tindlesounds26." + host) or path form.
inline constexpr std::string_view storageBucket = "tindlesounds26";

/** "https://" + the site host + the path. */
inline std::string address (std::string_view path)
{
    return "https://" + std::string (build::siteHost) + std::string (path);
}
} // namespace tsh::site
