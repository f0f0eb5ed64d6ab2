/*
 * Picks the grant with the highest version for a product and kind. The session form of bestGrant()
 * gathers pointers and passes them to the other form, so both follow one rule: isCandidate()
 * filters, compareNumerically() orders, and the winner is returned as a copy.
 */
#include "GrantChoice.h"

#include <vector>

namespace tsh
{
namespace
{
    bool isDigit (char c)
    {
        return c >= '0' && c <= '9';
    }

    /** Compares two runs of digits by value: leading zeros do not count, then length, then digits. */
    int compareDigitRuns (std::string_view a, std::string_view b)
    {
        auto trim = [] (std::string_view run)
        {
            // A run of nothing but zeros becomes empty, which makes "0" and "000" equal.
            auto first = run.find_first_not_of ('0');
            return first == std::string_view::npos ? std::string_view{} : run.substr (first);
        };
        a = trim (a);
        b = trim (b);
        // Without leading zeros the longer run is the larger number: "10" beats "9" by length
        // alone. As nothing is converted to an integer, long runs cannot overflow.
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        return a.compare (b) < 0 ? -1 : (a == b ? 0 : 1);
    }

    std::string_view digitRun (std::string_view text, size_t from)
    {
        auto end = from;
        while (end < text.size() && isDigit (text[end]))
            ++end;
        return text.substr (from, end - from);
    }

    bool isCandidate (const Grant& grant, std::string_view product, std::string_view kind,
                      std::optional<std::string_view> architecture)
    {
        if (grant.product != product || grant.kind != kind)
            return false;
        if (kind != installerKind || ! architecture)
            return true;
        // An installer grant that does not say its architecture is not offered for this computer.
        return grant.architecture && (*grant.architecture == *architecture || *grant.architecture == universalArchitecture);
    }
} // namespace

int compareNumerically (std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
    {
        // For "1.10" and "1.9" the runs "1" and the dots are equal, then "10" against "9" returns
        // 1.
        if (isDigit (a[i]) && isDigit (b[j]))
        {
            auto runA = digitRun (a, i), runB = digitRun (b, j);
            if (auto order = compareDigitRuns (runA, runB); order != 0)
                return order;
            // Runs of equal value can differ in length, as "01" and "1" do, so each index advances
            // by its own run.
            i += runA.size();
            j += runB.size();
            continue;
        }
        // Compared as unsigned, so bytes above 0x7f rank after ASCII whether or not char is
        // signed.
        if (a[i] != b[j])
            return static_cast<unsigned char> (a[i]) < static_cast<unsigned char> (b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // Everything up to the shorter end was equal, so the text with more left is higher: "1.2.1" is
    // above "1.2".
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

std::optional<Grant> bestGrant (std::span<const Grant* const> grants, std::string_view product, std::string_view kind,
                                std::optional<std::string_view> architecture)
{
    const Grant* best = nullptr;
    for (const auto* grant : grants)
    {
        if (! isCandidate (*grant, product, kind, architecture))
            continue;
        // Only a strictly higher version replaces the best: of equal versions the earliest wins.
        if (best == nullptr || compareNumerically (best->version, grant->version) < 0)
            best = grant;
    }
    return best != nullptr ? std::optional<Grant> (*best) : std::nullopt;
}

std::optional<Grant> bestGrant (const std::optional<AccountLibrary>& session, std::string_view product, std::string_view kind,
                                std::optional<std::string_view> architecture)
{
    if (! session)
        return std::nullopt;

    // The pointers refer to the session's own grants and are used only during this call.
    std::vector<const Grant*> all;
    all.reserve (session->grants.size());
    for (const auto& grant : session->grants)
        all.push_back (&grant);
    return bestGrant (all, product, kind, architecture);
}
} // namespace tsh
