#!/usr/bin/env bash
# Keeps the modules under src/ layered one way. A file may include headers of its own module, of
# a module of lower rank, and of a module of its own rank only when both are built into the same
# library; every other include is named with its file and line, and the check fails.
# The desktop glue's folders are layers of their own, ranked in the second table: a file in one
# may include its own folder and folders of lower rank only, never a peer of the same rank.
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

# folder of src/ui, rank (lowest first); src/ui/README.md says what each holds.
ui_table='
values            0
catalogs          0
logs              1
events            1
localisation      2
settings          2
windows           3
desktop_services  3
children          3
discovery         3
service_calls     3
state             4
composer          5
tasks             5
tray              5
devices           6
shutdown          6
history           7
transfers         8
staging_send      9
dispatch          10
publishing        11
callbacks         12
app               13
'

cd "$src"
find . -mindepth 2 -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0 |
  LC_ALL=C sort -z |
  xargs -0 awk -v table="$table" -v ui_table="$ui_table" -v root="${src%/}" '
    BEGIN {
      n = split(table, rows, "\n")
      for (i = 1; i <= n; ++i) {
        if (split(rows[i], f, " ") == 3) { rank[f[1]] = f[2]; library[f[1]] = f[3] }
      }
      n = split(ui_table, rows, "\n")
      for (i = 1; i <= n; ++i) {
        if (split(rows[i], f, " ") == 2) ui_rank[f[1]] = f[2]
      }
    }
    # The layer of a path below src/ui ("" for a file at its top, which no layer owns).
    function ui_layer(path,    p) {
      if (split(path, p, "/") < 3) return ""
      return p[2]
    }
    FNR == 1 {
      file = FILENAME
      sub(/^\.\//, "", file)
      depth = split(file, parts, "/")
      from = parts[1]
      file = root "/" file
      if (!(from in rank)) {
        printf "%s: module %s is not in the rank table of the layering check\n", file, from
        bad = 1
      }
      if (from == "ui") {
        from_layer = depth >= 3 ? parts[2] : ""
        if (from_layer == "") {
          printf "%s: a file at the top of src/ui, which no layer holds\n", file
          bad = 1
        } else if (!(from_layer in ui_rank)) {
          printf "%s: folder ui/%s is not in the rank table of the desktop glue\n",
                 file, from_layer
          bad = 1
        }
      }
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      header = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", header)
      sub(/".*/, "", header)
      if (index(header, "/") == 0 || !(from in rank)) next
      to = substr(header, 1, index(header, "/") - 1)
      if (to == "ui" && from == "ui") {
        to_layer = ui_layer(header)
        if (to_layer == from_layer || !(from_layer in ui_rank)) next
        if (to_layer == "") {
          printf "%s:%d: #include \"%s\": a header at the top of src/ui, which no layer holds\n",
                 file, FNR, header
          bad = 1
        } else if (!(to_layer in ui_rank)) {
          printf "%s:%d: #include \"%s\": folder ui/%s is not in the rank table of the desktop glue\n",
                 file, FNR, header, to_layer
          bad = 1
        } else if (ui_rank[to_layer] + 0 > ui_rank[from_layer] + 0) {
          printf "%s:%d: #include \"%s\": ui/%s (rank %d) includes ui/%s (rank %d) above it\n",
                 file, FNR, header, from_layer, ui_rank[from_layer], to_layer, ui_rank[to_layer]
          bad = 1
        } else if (ui_rank[to_layer] == ui_rank[from_layer]) {
          printf "%s:%d: #include \"%s\": ui/%s and ui/%s are peers of rank %d\n",
                 file, FNR, header, from_layer, to_layer, ui_rank[from_layer]
          bad = 1
        }
        next
      }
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
