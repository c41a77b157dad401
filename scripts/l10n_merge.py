#!/usr/bin/env python3
"""Adds translations to the desktop's two translation layers from a tab-separated table.

The table's first line names its columns: "source" and then language codes
(en, fr, it, ja, es, de, ko; for the window layer zh_CN may be given as well). Each further
line holds one source text and its translations. The completeness tests write such tables of
the missing texts into the build folder (l10n-missing-catalog.tsv, l10n-missing-markup.tsv);
fill in the empty cells and merge them:

  scripts/l10n_merge.py catalogs build/l10n-missing-catalog.tsv
  scripts/l10n_merge.py markup build/l10n-missing-markup.tsv

"catalogs" writes the entries into src/ui/catalogs/<code>.json (an existing entry is
replaced). "markup" first runs lupdate over ui_markup/ so that every marked text is in the
eight .ts files, then fills each message whose source is in the table, in every context; the
zh_CN table repeats the source (with the two section titles in parentheses) unless the table
gives a zh_CN column. A row whose
placeholders differ from its source's is refused. A "context" column, when the table has one,
limits each row to the messages of that one context (the markup file's component name), for a
text that another window already translates differently.
"""

import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CATALOG_CODES = ["en", "fr", "it", "ja", "es", "de", "ko"]
WINDOW_LANGUAGES = ["de", "en", "es", "fr", "it", "ja", "ko", "zh_CN"]
# The Chinese window table repeats each source text except these two section titles.
CHINESE_WITH_PARENTHESES = {"常用设备 {0}": "常用设备 ({0})", "附近设备 {0}": "附近设备 ({0})"}
PLACEHOLDER = re.compile(r"\{(\+?[0-9]*)\}")


def placeholders(text):
    """The sorted placeholder indexes of a template, as the glue numbers them."""
    found, automatic = [], 0
    for inner in PLACEHOLDER.findall(text):
        if inner in ("", ):
            found.append(automatic)
            automatic += 1
        elif inner.lstrip("+").isdigit():
            index = int(inner.lstrip("+"))
            found.append(index)
            automatic = max(automatic, index + 1)
    return sorted(found)


def read_table(path):
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f if line.strip("\n")]
    header = lines[0].split("\t")
    if header[0] != "source":
        sys.exit(f"{path}: the first column must be 'source'")
    languages = [code for code in header[1:] if code != "context"]
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != len(header):
            sys.exit(f"{path}:{number}: {len(cells)} cells, the header names {len(header)}")
        row = dict(zip(header, cells))
        for code in languages:
            if not row[code]:
                sys.exit(f"{path}:{number}: no {code} translation for {row['source']!r}")
            if placeholders(row[code]) != placeholders(row["source"]):
                sys.exit(f"{path}:{number}: {code} placeholders differ: {row[code]!r}")
        rows.append(row)
    return languages, rows


def merge_catalogs(columns, rows):
    for code in CATALOG_CODES:
        if code not in columns:
            sys.exit(f"the table has no {code} column")
    for code in CATALOG_CODES:
        path = os.path.join(ROOT, "src", "ui", "catalogs", f"{code}.json")
        with open(path, encoding="utf-8") as f:
            catalog = json.load(f)
        for row in rows:
            catalog[row["source"]] = row[code]
        with open(path, "w", encoding="utf-8") as f:
            json.dump(dict(sorted(catalog.items())), f, ensure_ascii=False, indent=2)
            f.write("\n")


def lupdate_program():
    for candidate in ("/usr/lib/qt6/bin/lupdate", "lupdate"):
        if os.path.isabs(candidate) and os.path.exists(candidate):
            return candidate
    return "lupdate"


def merge_markup(columns, rows):
    markup = os.path.join(ROOT, "ui_markup")
    table = {}
    for row in rows:
        table.setdefault(row["source"], []).append(row)
    for language in WINDOW_LANGUAGES:
        ts = os.path.join(markup, "translations", f"kavri_{language}.ts")
        subprocess.run([lupdate_program(), "-silent", "-locations", "none", "-no-obsolete",
                        "-extensions", "qml,js", "-source-language", "zh_CN",
                        "-target-language", language, markup, "-ts", ts], check=True)
        tree = ET.parse(ts)
        for context in tree.getroot().iter("context"):
            name = context.findtext("name")
            for message in context.iter("message"):
                source = message.findtext("source")
                row = next((r for r in table.get(source, []) if r.get("context", name) == name), None)
                if row is not None:
                    fill_message(message, source, row, language)
        tree.write(ts, encoding="utf-8", xml_declaration=True)
        with open(ts, encoding="utf-8") as f:
            body = f.read()
        with open(ts, "w", encoding="utf-8") as f:
            f.write(body.replace("<?xml version='1.0' encoding='utf-8'?>",
                                 '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>', 1))


def fill_message(message, source, row, language):
    if language == "zh_CN":
        text = row.get("zh_CN", CHINESE_WITH_PARENTHESES.get(source, source))
    elif language in row:
        text = row[language]
    else:
        return
    translation = message.find("translation")
    translation.text = text
    translation.attrib.pop("type", None)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("catalogs", "markup"):
        sys.exit(__doc__)
    columns, rows = read_table(sys.argv[2])
    (merge_catalogs if sys.argv[1] == "catalogs" else merge_markup)(columns, rows)


if __name__ == "__main__":
    main()
