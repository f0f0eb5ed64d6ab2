#!/usr/bin/env bash
# packaging.metadata: what the desktop reads from the package: the menu entry, the AppStream
# metadata (with the entry it launches), and the icon the entry names at every size it is drawn at.
source "$(dirname "$0")/package-check.sh" "$1"
dpkg-deb -x "$package" "$work/tree"
share=$work/tree/usr/share

entry=$share/applications/tindle-sounds-hub.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
[[ $(sed -n 's/^Name=//p' "$entry") == "Tindle Sounds Hub" ]] || fail "the menu does not show \"Tindle Sounds Hub\""

# Without network: the screenshot's address is checked for its form, not fetched.
appstreamcli validate-tree --no-net "$work/tree" || fail "appstreamcli validate-tree"

# Each PNG is as large as its folder says, and the entry's icon exists in the sizes menus use.
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 24 32 48 256; do
  [[ -f $share/icons/hicolor/${size}x${size}/apps/$icon.png ]] || fail "no ${size}x${size} icon \"$icon\""
done
[[ -f $share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no scalable icon \"$icon\""
while IFS= read -r png; do
  folder=$(basename "$(dirname "$(dirname "$png")")")
  drawn=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")
  [[ $drawn == "$folder" ]] || fail "${png#"$work/tree"} is $drawn"
done < <(find "$share/icons/hicolor" -name '*.png')

screenshot=$share/tindle-sounds-hub/screenshots/library.png
[[ $(head -c8 "$screenshot" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] || fail "no PNG screenshot at ${screenshot#"$work/tree"}"

exit $((failures > 0))
