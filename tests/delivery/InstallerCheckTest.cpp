/*
 * Checks that an installer package passes only when the signature tool succeeds and names the
 * expected signer, and the policy tool then succeeds too. The parts are tested from the inside
 * out: finding the signer's line in tool output, running one tool, and the whole check with both.
 * Small shell scripts written to a temporary folder take the place of the system tools, so output,
 * exit status and call order are under the test's control. The scripts must be made executable
 * before they are run.
 */
#include "delivery/InstallerCheck.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace tsh
{
namespace
{
    // The leading "1. " belongs to the compared text. It ties the match to the first certificate
    // of the chain, so the same name listed as number 2 is rejected.
    const std::string signer = "1. Developer ID Installer: Hollin Tindle Ltd (HT4N6B8Q2Z)";

    TEST (InstallerCheck, TheSignerIsAWholeTrimmedLineOfTheOutput)
    {
        struct Case
        {
            std::string output;
            bool names;
            const char* why;
        };
        // The accepted rows surround the signer with different line breaks, some written as UTF-8
        // bytes. Splitting at newline alone would leave the x and y on the signer's line and fail
        // them. The "(expired)" row shows that the trimmed line must be equal to the signer, not
        // merely contain it.
        const Case cases[] = {
            {"Package \"Kelp.pkg\":\n   Status: signed by a developer certificate\n   Certificate Chain:\n    " + signer + "\n",
             true, "indented"},
            {"Certificate Chain:\r\n\t" + signer + "\r\n", true, "carriage return and tab"},
            {signer, true, "the whole output"},
            {"x\xc2\x85" + signer + "\xe2\x80\xa8y", true, "next line and line separator"},
            {"x\v" + signer + "\fy\xe2\x80\xa9", true, "vertical tab, form feed, paragraph separator"},
            {"    2. Developer ID Installer: Hollin Tindle Ltd (HT4N6B8Q2Z)\n", false,
             "only as a later certificate of the chain"},
            {"    1. Developer ID Installer: Other Maker Ltd (AAAAAAAAAA)\n", false, "another developer"},
            {"    " + signer + " (expired)\n", false, "more on the line"},
            {"", false, "no output"},
        };
        for (const auto& [output, names, why] : cases)
            EXPECT_EQ (namesSigner (output, signer), names) << why;
    }

    TEST (InstallerCheck, ToolsAreRunWithOnePipeAndFailInWords)
    {
        test::TempFolder folder;
        // Writes a shell script and returns its path. The file needs its execute permission set,
        // or launching it would fail before the body runs.
        auto script = [&] (const std::string& name, const std::string& body)
        {
            auto path = folder.write (name, "#!/bin/sh\n" + body + "\n");
            ::chmod (path.c_str(), 0755);
            return path.string();
        };

        // Writes to standard output, then to standard error, then prints its arguments. The order
        // survives only if both streams share one pipe, and the space in "a b.pkg" shows that no
        // shell splits the arguments again.
        auto ordered =
            runInstallerTool (script ("ordered", "echo one; echo two >&2; echo \"$1|$2\""), {"--check-signature", "a b.pkg"});
        ASSERT_TRUE (ordered.ok()) << ordered.failure().reason;
        EXPECT_EQ (ordered.value(), "one\ntwo\n--check-signature|a b.pkg\n") << "errors and output in order, arguments as given";

        // A non-zero exit status becomes the general message; the tool's own word "rejected" is
        // not passed on.
        auto refused = runInstallerTool (script ("refuses", "echo rejected >&2; exit 3"), {});
        EXPECT_FALSE (refused.ok());
        EXPECT_EQ (refused.failure(), Failure{InstallerMessages::cannotVerify});

        auto missing = runInstallerTool ((folder / "missing").string(), {});
        EXPECT_FALSE (missing.ok());
        EXPECT_EQ (missing.failure(),
                   Failure{"Checking installers needs " + (folder / "missing").string() + ", which is not installed."})
            << "the tool that is not there is named";

        auto notProgram = folder.write ("not-a-program", "#!/bin/sh\n"); // there, but not executable
        auto refusedLaunch = runInstallerTool (notProgram.string(), {});
        EXPECT_FALSE (refusedLaunch.ok());
        EXPECT_EQ (refusedLaunch.failure(), Failure{std::make_error_code (std::errc::permission_denied).message()})
            << "another launch error in its own words";
    }

    TEST (InstallerCheck, TheSignatureDecidesFirstThenThePolicy)
    {
        test::TempFolder folder;
        auto tool = [&] (const std::string& name, const std::string& output, int status)
        {
            // The script appends its arguments to a log, prints the given output and exits with
            // the given status. The output is used as a printf format inside single quotes, so it
            // may contain \n sequences but must not contain a percent sign or a single quote.
            auto path = folder.write (name, "#!/bin/sh\necho \"$@\" >> " + (folder / "calls").string() + "\nprintf '" + output +
                                                "'\nexit " + std::to_string (status) + "\n");
            ::chmod (path.c_str(), 0755);
            return path.string();
        };
        auto calls = [&]
        {
            // When no tool has run there is no log file, and the failed stream reads as an empty
            // string.
            std::ifstream in (folder / "calls");
            return std::string (std::istreambuf_iterator<char> (in), {});
        };
        const auto signedBy = "Status: signed\\n    " + signer + "\\r\\n";
        struct Case
        {
            std::string signatureOutput;
            int signatureStatus, policyStatus;
            std::optional<Failure> failure;
            bool policyAsked;
        };
        // A failing signature tool or a wrong signer settles the matter, so the policy tool is not
        // asked. The last row exits with 0 and is still refused, because success of the tool does
        // not say who signed.
        const Case cases[] = {
            {signedBy, 0, 0, std::nullopt, true},
            {signedBy, 0, 3, Failure{InstallerMessages::cannotVerify}, true},
            {"Status: no signature\\n", 1, 0, Failure{InstallerMessages::cannotVerify}, false},
            {"    2. Developer ID Installer: Hollin Tindle Ltd (HT4N6B8Q2Z)\\n", 0, 0, Failure{InstallerMessages::wrongSigner},
             false},
        };
        for (const auto& c : cases)
        {
            // The scripts append, so calls of the previous case have to be cleared. In the first
            // round there is nothing to remove, which is not an error.
            std::filesystem::remove (folder / "calls");
            InstallerTools tools{tool ("pkgutil", c.signatureOutput, c.signatureStatus), tool ("spctl", "", c.policyStatus)};
            EXPECT_EQ (checkInstaller ("/tmp/Kelp Hall.pkg", signer, tools), c.failure) << c.signatureOutput;
            // echo joins the arguments with spaces, so the path appears unquoted. The order of the
            // two lines also proves that the signature was checked before the policy.
            auto expected = std::string ("--check-signature /tmp/Kelp Hall.pkg\n") +
                            (c.policyAsked ? "--assess --type install /tmp/Kelp Hall.pkg\n" : "");
            EXPECT_EQ (calls(), expected) << c.signatureOutput;
        }
    }

    TEST (InstallerCheck, AToolThatIsNotInstalledIsNamedInTheFailure)
    {
        test::TempFolder folder;
        // Passes the signature step, so that the second case gets as far as the missing policy
        // tool.
        const auto signs = folder.write ("pkgutil", "#!/bin/sh\necho '" + signer + "'\n");
        ::chmod (signs.c_str(), 0755);
        // The sbin folder is not created in this test, so neither path leads to a file.
        const auto missingSignature = (folder / "sbin" / "pkgutil").string();
        const auto missingPolicy = (folder / "sbin" / "spctl").string();
        struct Case
        {
            InstallerTools tools;
            std::string named;
        };
        const Case cases[] = {
            {{missingSignature, missingPolicy}, missingSignature},
            {{signs.string(), missingPolicy}, missingPolicy},
        };
        for (const auto& c : cases)
            EXPECT_EQ (checkInstaller ("/tmp/Kelp Hall.pkg", signer, c.tools),
                       Failure{"Checking installers needs " + c.named + ", which is not installed."})
                << c.named;
    }

    TEST (InstallerCheck, PackagesAreKnownByTheirExtensionInAnyCase)
    {
        EXPECT_TRUE (isInstallerPackage ("/tmp/Kelp.pkg"));
        EXPECT_TRUE (isInstallerPackage ("/tmp/KELP.PKG"));
        // Only the last extension counts: "Kelp.pkg.zip" is refused although it contains .pkg, and
        // a file named just "pkg" has no extension.
        EXPECT_FALSE (isInstallerPackage ("/tmp/Kelp.zip"));
        EXPECT_FALSE (isInstallerPackage ("/tmp/pkg"));
        EXPECT_FALSE (isInstallerPackage ("/tmp/Kelp.pkg.zip"));
    }
} // namespace
} // namespace tsh
