/*
 * Fills a LibraryActions with lambdas that append one line of text per call to the caller's
 * vector, so a test can compare what was asked and in which order. They hold the vector by
 * reference, so it must outlive the returned actions and their copies.
 */
#pragma once

#include "ui/library/LibraryActions.h"

#include <string>
#include <vector>

namespace tsh::test
{
/** Library actions that only write down what they were asked, in order. */
inline LibraryActions recordingActions (std::vector<std::string>& calls)
{
    LibraryActions actions;
    actions.login = [&calls] (bool create) { calls.push_back (create ? "login(create)" : "login(sign in)"); };
    actions.logout = [&calls] { calls.push_back ("logout"); };
    actions.refresh = [&calls] { calls.push_back ("refresh"); };
    actions.installer = [&calls] { calls.push_back ("installer"); };
    // Of the product just the id is noted.
    actions.uninstall = [&calls] (const Product& p) { calls.push_back ("uninstall " + p.id); };
    // The flag shows as a suffix: product fernloft with run set gives "fetch fernloft and run",
    // without it "fetch fernloft".
    actions.fetch = [&calls] (const Grant& g, bool run) { calls.push_back ("fetch " + g.product + (run ? " and run" : "")); };
    actions.updateHub = [&calls] { calls.push_back ("updateHub"); };
    actions.undoUninstall = [&calls] { calls.push_back ("undoUninstall"); };
    actions.updateAll = [&calls] { calls.push_back ("updateAll"); };
    actions.laughBuddy = [&calls] { calls.push_back ("laughBuddy"); };
    actions.resume = [&calls] (const std::string& product) { calls.push_back ("resume " + product); };
    actions.cancelDownload = [&calls] (const std::string& product) { calls.push_back ("cancel " + product); };
    actions.cancelAllDownloads = [&calls] { calls.push_back ("cancelAll"); };
    actions.revealDownload = [&calls] (const std::filesystem::path& file) { calls.push_back ("reveal " + file.string()); };
    return actions;
}
} // namespace tsh::test
