#!/bin/bash
# The menu entry and the AppStream data as the freedesktop tools judge
# them, and what those tools do not check: an Exec line without arguments,
# the keys the desktop needs, one id throughout, the release, and
# screenshots that are files of this tree.
# Usage: validate.sh entry DESKTOP_FILE
#        validate.sh metainfo METAINFO DESKTOP_FILE SOURCE_DIR HOMEPAGE VERSION
set -euo pipefail
. "$(dirname "$0")/common.sh"

case $1 in
entry)
    entry=$2
    need desktop-file-validate desktop-file-utils
    desktop-file-validate "$entry" || fail "desktop-file-validate"
    exec_line=$(desktop_key "$entry" Exec)
    case $exec_line in
        *%*|*' '*) fail "Exec=$exec_line: the program takes no arguments" ;;
    esac
    for key in Name 'Name[ja]' Comment 'Comment[ja]' Categories Icon StartupWMClass; do
        [ -n "$(desktop_key "$entry" "$key")" ] || fail "no $key"
    done
    [ "$(desktop_key "$entry" Type)" = Application ] || fail "Type is not Application"
    [ "$(desktop_key "$entry" Terminal)" = false ] || fail "Terminal is not false"
    ;;
metainfo)
    metainfo=$2 entry=$3 source_dir=$4 homepage=$5 version=$6
    need appstreamcli appstream
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
    # One element's text, or an attribute's value, per line.
    texts() { sed -n "s|.*<$1[^>]*>\\([^<]*\\)</$1>.*|\\1|p" "$metainfo"; }
    app_id=$(texts id)
    [ "$(basename "$metainfo")" = "$app_id.metainfo.xml" ] || fail "file name does not follow the id $app_id"
    [ "$(basename "$entry")" = "$app_id.desktop" ] || fail "menu entry $(basename "$entry") does not follow the id"
    [ "$(texts launchable)" = "$app_id.desktop" ] || fail "launchable is $(texts launchable)"
    [ "$(texts icon)" = "$(desktop_key "$entry" Icon)" ] || fail "icon differs from the menu entry's"
    [ "$(texts category | paste -sd';')" = "$(desktop_key "$entry" Categories | sed 's/;$//')" ] \
        || fail "categories differ from the menu entry's"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version"
    grep -q '<summary xml:lang="ja">' "$metainfo" || fail "no Japanese summary"
    grep -q '<p xml:lang="ja">' "$metainfo" || fail "no Japanese description"
    images=$(texts image)
    [ -n "$images" ] || fail "no screenshot"
    for image in $images; do
        case $image in "$homepage"*) ;; *) fail "screenshot $image is not under $homepage" ;; esac
        file="$source_dir/${image#"$homepage"}"
        [ -f "$file" ] || fail "screenshot $image: no file ${image#"$homepage"} in the tree"
        [ "$(head -c8 "$file" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$file is no PNG"
    done
    ;;
*)
    fail "unknown check $1"
    ;;
esac
