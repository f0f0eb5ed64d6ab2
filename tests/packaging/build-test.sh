#!/usr/bin/env bash
# packaging.build: CPack makes the package from this build tree under its Debian name, and the
# dependencies it declares name the package of every library its binaries load.
set -u
config=$1 package=$2
rm -f "$package"
cpack --config "$config" || { echo "FAIL: cpack"; exit 1; }
source "$(dirname "$0")/package-check.sh" "$package"

dpkg-deb -x "$package" "$work/tree"
depends=$(dpkg-deb -f "$package" Depends)
declared=" $(sed -E 's/ \([^)]*\)//g; s/,//g' <<<"$depends") "

# Every library a binary names comes from a Debian package the package depends on: dpkg-shlibdeps
# computed them from the binaries, so none can be forgotten or misnamed.
while IFS= read -r binary; do
  for soname in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    owners=$(dpkg-query -S "*/$soname" 2>/dev/null | cut -d: -f1 | tr ',' '\n' | tr -d ' ' | sort -u)
    if [[ -z $owners ]]; then
      fail "${binary#"$work/tree"} needs $soname, which no installed package holds"
    elif ! grep -qxF -f <(tr ' ' '\n' <<<"$declared") <<<"$owners"; then
      fail "${binary#"$work/tree"} needs $soname from $(echo $owners), which the package does not depend on"
    fi
  done
done < <(find "$work/tree" -type f -perm -u+x -exec sh -c 'head -c4 "$1" | grep -q ELF' sh {} \; -print)

exit $((failures > 0))
