#!/usr/bin/env bash
# Keeps the modules under src/ layered one way. A file may include headers of its own module, of
# a module of lower rank, and of a module of its own rank only when both are built into the same
# library; every other include is named with its file and line, and the check fails.
set -euo pipefail
src=${1:?usage: check_includes.sh SRC_DIR}

# module, rank, library. The relay server, a program of its own, stands on p2p and util alone.
# Staging and the updater stand on the service client, which is handed what it needs of them.
table='
util          0 kavri_util
p2p           1 kavri_p2p
port_mapping  1 kavri_port_mapping
platform      1 kavri_platform
core          2 kavri_core
fs            2 kavri_fs
relay         2 kavri-relay
service       3 kavri_service
staging       4 kavri_service
update        4 kavri_service
engine        5 kavri_engine
ui            5 kavri_ui
app           6 kavri-zori
'

cd "$src"
find . -mindepth 2 -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0 |
  LC_ALL=C sort -z |
  xargs -0 awk -v table="$table" -v root="${src%/}" '
    BEGIN {
      n = split(table, rows, "\n")
      for (i = 1; i <= n; ++i) {
        if (split(rows[i], f, " ") == 3) { rank[f[1]] = f[2]; library[f[1]] = f[3] }
      }
    }
    FNR == 1 {
      file = FILENAME
      sub(/^\.\//, "", file)
      split(file, parts, "/")
      from = parts[1]
      file = root "/" file
      if (!(from in rank)) {
        printf "%s: module %s is not in the rank table of the layering check\n", file, from
        bad = 1
      }
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      header = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", header)
      sub(/".*/, "", header)
      if (index(header, "/") == 0 || !(from in rank)) next
      to = substr(header, 1, index(header, "/") - 1)
      if (to == from) next
      if (!(to in rank)) {
        printf "%s:%d: #include \"%s\": module %s is not in the rank table\n", file, FNR, header, to
        bad = 1
      } else if (rank[to] + 0 > rank[from] + 0) {
        printf "%s:%d: #include \"%s\": %s (rank %d) includes %s (rank %d) above it\n",
               file, FNR, header, from, rank[from], to, rank[to]
        bad = 1
      } else if (rank[to] == rank[from] && library[to] != library[from]) {
        printf "%s:%d: #include \"%s\": %s and %s are peers of rank %d in different libraries\n",
               file, FNR, header, from, to, rank[from]
        bad = 1
      }
    }
    END { exit bad }
  ' || { echo "layering: includes against the direction of the modules (see above)"; exit 1; }
echo "layering: every include under $src follows the direction of the modules"
