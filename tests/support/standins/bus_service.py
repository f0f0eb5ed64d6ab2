#!/usr/bin/python3
"""A stand-in for a desktop service on a private session bus, for the tests.

    bus_service.py SERVICE.json

SERVICE.json names the bus name to own and, per object path and interface, each method with its
introspection signature and the reply to give (GVariant text, e.g. "(uint32 7,)"; "error:NAME"
replies with that D-Bus error instead; "request" replies with the path of an XDG portal request,
/org/freedesktop/portal/desktop/request/SENDER/TOKEN, SENDER the caller's unique name without ':'
and with '_' for '.', TOKEN its "handle_token" option; absent, no reply ever comes, as a hung
service); a method may also have "replies", keyed by its arguments in GVariant text without types
(e.g. "('org.freedesktop.appearance', 'color-scheme')"), used before "reply" for those arguments.
"then_signal" {"interface", "member", "arguments"} follows the reply with that signal (arguments
in GVariant text) from the request's path, or from "path" when it gives one, sent to the caller,
as a portal's Response comes after its method's reply. Every call is printed to standard output
as a JSON line {"path", "interface", "method", "arguments"}
(arguments in GVariant text), with "files" too when the call passed file descriptors (the file
each one names, as the portal's OpenFile passes its file), after "ready" once the name is owned.

The test steers the stand-in through its control object, /standin on interface
org.tindle.StandIn, whose calls are not printed:
    Emit(s path, s interface, s signal, s arguments)   emits the signal, arguments in GVariant text
    SetReply(s path, s interface, s method, s reply)   the method answers so from now on
Both reply only after they are done, so the test knows the signal went before anything it does next.
"""

import json
import os
import sys

from gi.repository import Gio, GLib


def node_xml(interfaces):
    parts = ["<node>"]
    for interface, methods in interfaces.items():
        parts.append(f'<interface name="{interface}">')
        for method, spec in methods.items():
            parts.append(f'<method name="{method}">')
            for index, signature in enumerate(spec.get("in", [])):
                parts.append(f'<arg name="a{index}" type="{signature}" direction="in"/>')
            for index, signature in enumerate(spec.get("out", [])):
                parts.append(f'<arg name="r{index}" type="{signature}" direction="out"/>')
            parts.append("</method>")
        parts.append("</interface>")
    parts.append("</node>")
    return "".join(parts)


def named_file(fd):
    try:
        return os.readlink("/proc/self/fd/%d" % fd)
    finally:
        os.close(fd)


def request_path(sender, parameters):
    token = ""
    for value in parameters.unpack():
        if isinstance(value, dict) and "handle_token" in value:
            token = value["handle_token"]
    return "/org/freedesktop/portal/desktop/request/" + sender.lstrip(":").replace(".", "_") + "/" + token


def main():
    with open(sys.argv[1]) as f:
        service = json.load(f)
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def say(line):
        sys.stdout.write(line + "\n")
        sys.stdout.flush()

    def handler(methods):
        def on_call(connection, sender, path, interface, method, parameters, invocation):
            call = {"path": path, "interface": interface, "method": method, "arguments": parameters.print_(True)}
            passed = invocation.get_message().get_unix_fd_list()
            if passed is not None:
                call["files"] = [named_file(fd) for fd in passed.steal_fds()]
            say(json.dumps(call))
            spec = methods.get(method, {})
            reply = spec.get("replies", {}).get(parameters.print_(False), spec.get("reply"))
            if reply is None:
                return  # never answered
            if reply.startswith("error:"):
                return invocation.return_dbus_error(reply[len("error:"):], "refused by the stand-in")
            request = request_path(sender, parameters)
            if reply == "request":
                invocation.return_value(GLib.Variant("(o)", (request,)))
            else:
                invocation.return_value(GLib.Variant.parse(None, reply, None, None))
            signal = spec.get("then_signal")
            if signal is not None:
                connection.emit_signal(sender, signal.get("path", request), signal["interface"], signal["member"],
                                       GLib.Variant.parse(None, signal["arguments"], None, None))
        return on_call

    for path, interfaces in service["objects"].items():
        info = Gio.DBusNodeInfo.new_for_xml(node_xml(interfaces))
        for interface in info.interfaces:
            bus.register_object(path, interface, handler(interfaces[interface.name]), None, None)

    def control(connection, sender, path, interface, method, parameters, invocation):
        target, target_interface, name, text = parameters.unpack()
        if method == "Emit":
            connection.emit_signal(None, target, target_interface, name, GLib.Variant.parse(None, text, None, None))
            connection.flush_sync(None)
        elif method == "SetReply":
            service["objects"][target][target_interface][name]["reply"] = text
            service["objects"][target][target_interface][name].pop("replies", None)
        invocation.return_value(None)

    control_xml = ('<node><interface name="org.tindle.StandIn">'
                   + "".join(f'<method name="{m}">' + "".join(f'<arg name="a{i}" type="s" direction="in"/>' for i in range(4))
                             + "</method>" for m in ("Emit", "SetReply"))
                   + "</interface></node>")
    bus.register_object("/standin", Gio.DBusNodeInfo.new_for_xml(control_xml).interfaces[0], control, None, None)

    def acquired(*_):
        say("ready")

    def lost(*_):
        say("lost")
        loop.quit()

    Gio.bus_own_name_on_connection(bus, service["name"], Gio.BusNameOwnerFlags.DO_NOT_QUEUE, acquired, lost)
    loop.run()


if __name__ == "__main__":
    main()
