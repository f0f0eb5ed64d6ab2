/*
 * Connects the app's account panel with the site's own sign-in and registration forms. It derives
 * what the panel shows from the mode, checks that the input is complete, prepares the arguments
 * for a page script, and turns the script's result text into the next mode and status. The script
 * serves two purposes: with an empty expected kind it only reports which form the page holds, and
 * with a mode it fills in and submits that form. The text of each mode that can be submitted must
 * therefore equal the script's name for that form.
 */
#include "AccountForm.h"

#include "BuildSettings.h"

namespace tsh
{
AccountPanelLayout accountPanelLayout (const std::string& mode, bool registration)
{
    AccountPanelLayout layout{};
    // Hidden in two modes only, so the email field also stays visible while waiting and after an
    // error.
    layout.emailShown = mode != AccountMode::code && mode != AccountMode::done;
    // Registration asks for the email alone, so the password needs both a visible email field and
    // a sign-in.
    layout.passwordShown = ! registration && layout.emailShown;
    layout.codeShown = mode == AccountMode::code;
    // These are the three modes that stand for a form on the page; in the others there is nothing
    // to submit.
    layout.submitEnabled = mode == AccountMode::login || mode == AccountMode::registration || mode == AccountMode::code;
    layout.retryShown = mode == AccountMode::error;
    // Code mode is tested first and wins over the registration flag, which picks the title in the
    // remaining modes.
    layout.submitTitle = mode == AccountMode::code ? "Verify code" : registration ? "Create account" : "Sign in";
    return layout;
}

SubmitCheck checkSubmission (const std::string& mode, bool registration, const std::string& email, const std::string& password,
                             const std::string& code)
{
    // The code step looks at the code alone, so an empty email or password does not hold it up.
    // Only emptiness is tested here; the format is left to the form's own validity check in the
    // script.
    if (mode == AccountMode::code)
        return code.empty() ? SubmitCheck::incomplete : SubmitCheck::send;
    if (email.empty())
        return SubmitCheck::incomplete;
    if (registration)
        return SubmitCheck::send;
    return password.empty() ? SubmitCheck::incomplete : SubmitCheck::send;
}

nlohmann::json accountFormArguments (bool registration, bool submitting, const std::string& mode, const std::string& email,
                                     const std::string& password, const std::string& code)
{
    // Without submitting, the expected kind is empty and the typed values are withheld, so a mere
    // look at the page never carries them. When submitting, the one secret slot holds the code in
    // code mode and the password otherwise: code 123456 in code mode goes out as the secret, and
    // the password is left out.
    return {{"registration", registration},
            {"expected", submitting ? mode : std::string()},
            {"username", submitting ? email : std::string()},
            {"secret", submitting ? (mode == AccountMode::code ? code : password) : std::string()}};
}

AccountFormOutcome accountFormOutcome (const ScriptResult& result, const std::string& rememberedMode,
                                       const std::string& rememberedStatus)
{
    // A result without text becomes an empty string, matches none of the cases and ends in the
    // final return.
    const auto text = result.text().value_or ("");
    // A sign-in or registration form that turns up while waiting gets the message to check the
    // details; in any other mode it gets the first-time message.
    const bool answered = rememberedMode == AccountMode::waiting;
    // The only outcome that sets the two trailing flags; the other returns leave them at their
    // defaults.
    if (text == "sent")
        return {rememberedMode, rememberedStatus, true, true};
    if (text == "login")
        return {AccountMode::login, answered ? AccountMessages::checkDetails : AccountMessages::enterDetails};
    if (text == "register")
        return {AccountMode::registration, answered ? AccountMessages::checkDetails : AccountMessages::registrationLink};
    if (text == "code")
        return {AccountMode::code, AccountMessages::enterCode};
    // The form failed its own validity check before being submitted, so mode and status stay as
    // they were.
    if (text == "invalid")
        return {rememberedMode, rememberedStatus};
    if (text == "done")
        return {AccountMode::done, AccountMessages::checkEmail};
    if (text == "enrol")
        return {AccountMode::error, AccountMessages::enrol};
    // Takes "error" and every text not listed above, so an unexpected answer is never read as
    // progress.
    return {AccountMode::error, AccountMessages::failed};
}

namespace
{
    // Runs with four named arguments: registration (0 or 1: WebKit takes no Booleans), expected,
    // username and secret. Returns one of the result texts. DOM operations go through the
    // prototypes of this isolated world, so a page's fields named "action", "method" or
    // "elements" cannot stand in for the form's own properties.
    constexpr const char* scriptTemplate = R"JS(
const siteHost = @SITE_HOST@;
const formProperty = (form, name) => Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, name).get.call(form);
const trusted = (u) => u.protocol === "https:" && (u.hostname === siteHost || u.hostname === "www." + siteHost)
    && u.username === "" && u.password === "" && (u.port === "" || u.port === "443");
const isRegistration = Boolean(registration);
let page;
try { page = new URL(document.location.href); } catch (e) { return "error"; }
if (!trusted(page)) return "error";
const forms = Array.from(document.forms);
for (const form of forms) {
    let target;
    // The address the browser would post to: an empty action is the page itself, and a <base>
    // element moves every relative one, so the attribute resolved against the page would not do.
    try { target = new URL(formProperty(form, "action")); } catch (e) { continue; }
    const method = (Element.prototype.getAttribute.call(form, "method") || "").toLowerCase();
    if (!trusted(target) || target.origin !== page.origin || method !== "post") continue;
    const elements = formProperty(form, "elements");
    const field = (name) => {
        const found = HTMLFormControlsCollection.prototype.namedItem.call(elements, name);
        if (found === null) return null;
        return found instanceof RadioNodeList ? found[0] : found;
    };
    let kind = null;
    if (isRegistration) {
        const path = target.pathname;
        const trimmed = path.endsWith("/") ? path.slice(0, -1) : path;
        if (field("email") !== null
            && ((path === "/wp-admin/admin-post.php" && target.searchParams.get("action") === "tsh_register")
                || (trimmed === "/my-account" && Element.prototype.matches.call(form, @REGISTER_SELECTOR@))))
            kind = "register";
    } else if (target.pathname === "/wp-login.php") {
        if (field("authcode") !== null || field("backup_code") !== null) kind = "code";
        else if (field("log") !== null && field("pwd") !== null) kind = "login";
    }
    if (kind === null) continue;
    if (expected === "") return kind;
    if (expected !== kind) return "error";
    // A submit button that overrides the form's action, method or target makes the whole page
    // suspect: refuse before anything typed is put into it.
    const button = Element.prototype.querySelector.call(form, "button[type=submit],input[type=submit]");
    if (button !== null && ["formaction", "formmethod", "formtarget"].some((a) => Element.prototype.hasAttribute.call(button, a)))
        return "error";
    if (kind === "register") {
        field("email").value = username;
    } else if (kind === "login") {
        field("log").value = username;
        field("pwd").value = secret;
        const remember = field("rememberme");
        if (remember !== null && remember instanceof HTMLInputElement && remember.type === "checkbox") remember.checked = true;
    } else {
        (field("authcode") !== null ? field("authcode") : field("backup_code")).value = secret;
    }
    if (!HTMLFormElement.prototype.reportValidity.call(form)) return "invalid";
    if (button !== null) HTMLFormElement.prototype.requestSubmit.call(form, button);
    else HTMLFormElement.prototype.requestSubmit.call(form);
    return "sent";
}
const text = document.body ? document.body.innerText : "";
if (isRegistration && /check your email|password setup link|password.*sent to your email/i.test(text)) return "done";
if (!isRegistration && /enable an authenticator/i.test(text)) return "enrol";
return "error";
)JS";

    // The marker must occur in the text: otherwise find returns npos and replace throws
    // std::out_of_range. Only the first occurrence is replaced, so a marker used twice in the
    // template would remain once.
    std::string replaced (std::string text, const std::string& marker, const std::string& value)
    {
        text.replace (text.find (marker), marker.size(), value);
        return text;
    }
} // namespace

// The script goes through the page's forms in document order and acts on the first one that posts
// to the page's own origin and has a known path and fields. If that form is of another kind than
// expected, it returns "error" with nothing filled in: expecting a login on a page that asks for a
// code changes no field. Only when no form fits does it read the page's text, to tell "done" or
// "enrol" from "error".
const std::string& accountFormScript()
{
    // The site host is a build setting, written in as a JSON string literal; nothing typed by
    // the user ever becomes script text.
    static const std::string script =
        replaced (replaced (scriptTemplate, "@SITE_HOST@", nlohmann::json (std::string (build::siteHost)).dump()),
                  "@REGISTER_SELECTOR@", nlohmann::json ("form.register,form.woocommerce-form-register").dump());
    // Built once, on the first call, which C++ guards against concurrent callers; later calls
    // return a reference to the same string.
    return script;
}
} // namespace tsh
