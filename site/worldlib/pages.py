"""The shop's HTML: the page frame and the forms more than one route shows."""

import html

PAGE = """<!DOCTYPE html>
<html lang="en-GB"><head><meta charset="utf-8"><title>%(title)s &#8211; Tindle Sounds</title></head>
<body class="%(body_class)s">
<header class="site-header"><a class="site-title" href="/">Tindle Sounds</a></header>
<main class="site-main">
%(content)s
</main>
<footer class="site-footer"><p>Tindle Sounds &#8212; the demo world&#8217;s stand-in shop.</p></footer>
</body></html>
"""


def page(title, content, body_class="page"):
    return PAGE % {"title": html.escape(title), "content": content, "body_class": body_class}


def e(text):
    return html.escape(str(text), quote=True)


def login_form(s, redirect, error):
    return ('<form name="loginform" id="loginform" action="https://%s/wp-login.php" method="post">'
            '<p><label for="user_login">Username or Email Address</label>'
            '<input type="text" name="log" id="user_login" class="input" value="" size="20" autocapitalize="off" '
            'autocomplete="username" required></p>'
            '<div class="user-pass-wrap"><label for="user_pass">Password</label>'
            '<input type="password" name="pwd" id="user_pass" class="input password-input" value="" size="20" '
            'autocomplete="current-password" spellcheck="false" required></div>'
            '<p class="forgetmenot"><input name="rememberme" type="checkbox" id="rememberme" value="forever"> '
            '<label for="rememberme">Remember Me</label></p>'
            '<p class="submit"><input type="submit" name="wp-submit" id="wp-submit" class="button button-primary" value="Log In">'
            '<input type="hidden" name="redirect_to" value="%s"><input type="hidden" name="testcookie" value="1"></p></form>'
            '<p id="nav"><a href="/my-account/lost-password/">Lost your password?</a></p>' % (e(s.site), e(redirect)))


def my_account_forms(error=""):
    msg = '<ul class="woocommerce-error" role="alert"><li>%s</li></ul>' % e(error) if error else ""
    return ('<div class="woocommerce">%s<div class="u-columns col2-set" id="customer_login">'
            '<div class="u-column1 col-1"><h2>Login</h2>'
            '<form class="woocommerce-form woocommerce-form-login login" method="post" action="/my-account/">'
            '<p><label for="username">Username or email address</label><input type="text" name="username" id="username" '
            'autocomplete="username" required></p><p><label for="password">Password</label>'
            '<input type="password" name="password" id="password" autocomplete="current-password" required></p>'
            '<p><label><input name="rememberme" type="checkbox" value="forever"> Remember me</label></p>'
            '<p><button type="submit" name="login" value="Log in">Log in</button></p></form></div>'
            '<div class="u-column2 col-2"><h2>Register</h2>'
            '<form method="post" class="woocommerce-form woocommerce-form-register register" action="/my-account/">'
            '<p><label for="reg_email">Email address</label><input type="email" name="email" id="reg_email" '
            'autocomplete="email" required></p><p>A link to set a new password will be sent to your email address.</p>'
            '<p><button type="submit" name="register" value="Register">Register</button></p></form></div></div></div>' % msg)


def account_area(content):
    return ('<div class="woocommerce"><nav class="woocommerce-MyAccount-navigation"><ul>'
            '<li><a href="/my-account/">Dashboard</a></li><li><a href="/my-account/orders/">Orders</a></li>'
            '<li><a href="/my-account/downloads/">Downloads</a></li></ul></nav>'
            '<div class="woocommerce-MyAccount-content">%s</div></div>' % content)
