#!/usr/bin/env bash
# Keeps every colour of the windows in the theme object: a colour written anywhere else in the
# markup (a "#rrggbb" string, a colour name, or Qt.rgba and its kin on numbers) is named with its
# file and line, and the check fails. Fully transparent, Qt.rgba(0, 0, 0, 0), is no colour.
set -euo pipefail
markup=${1:?usage: check_markup_colours.sh MARKUP_DIR}
theme=Theme.qml

cd "$markup"
names='black|white|red|green|blue|gray|grey|yellow|orange|cyan|magenta|purple|pink|brown|navy|teal|silver|lightgray|lightgrey|darkgray|darkgrey'
pattern="[\"']#[0-9A-Fa-f]{3,8}[\"']"
pattern+="|(color|Color|fill|border\\.color)\\s*:\\s*[\"']($names)[\"']"
pattern+="|Qt\\.(rgba|hsla|hsva)\\((?!0, 0, 0, 0\\))\\s*[0-9.]"
pattern+="|Qt\\.(lighter|darker|tint)\\(\\s*[\"']"
found=$(find . -type f \( -name '*.qml' -o -name '*.js' -o -name '*.js.in' \) ! -path "./$theme" -print0 |
  LC_ALL=C sort -z |
  xargs -0 grep -nHP "${pattern}" || true)
if [[ -n $found ]]; then
  printf '%s\n' "$found" | sed -E "s|^\./|${markup%/}/|; s|\$|   <- a colour outside the theme object ($theme)|"
  exit 1
fi
