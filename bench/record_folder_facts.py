#!/usr/bin/env python3
"""Records what two engine children on loopback print for a desktop that logs none of their human
lines, while a folder of many small files goes from one to the other through the receive service:
the input of bench/interpret_facts. The temporary folder is written as @ROOT@.

  record_folder_facts.py BUILD_DIR OUT_DIR [FILES]

writes OUT_DIR/send.txt and OUT_DIR/lan-recv.txt (FILES defaults to 50000, in 31 subfolders, of
10 to 909 bytes).
"""

import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "unit",
                                "ui_interpreter", "transcripts"))
import record  # noqa: E402


def ticket_of(child):
    line = child.wait_for(lambda l: l.startswith("EVENT_LAN_TICKET\t"))
    return json.loads(record.unb64(line.split("\t")[1]))["ticket"]


def tagged(inner):
    # Without human lines the request and its end are known by their events.
    event = {"INCOMING_REQUEST\t": "EVENT_REQUEST_INCOMING\t",
             "DESKTOP_REQUEST_FINISHED": "EVENT_REQUEST_FINISHED\t"}.get(inner, inner)
    return lambda l: (l.startswith("KAVRI_DESKTOP_REQUEST\t")
                      and l.split("\t", 2)[2].startswith(event))


def main():
    build, out = sys.argv[1], sys.argv[2]
    files = int(sys.argv[3]) if len(sys.argv) > 3 else 50000
    record.ENGINE = os.path.join(os.path.abspath(build), "kavri-zori")
    record.ticket_of = ticket_of
    record.tagged = tagged
    os.environ["KAVRI_HUMAN_LINES"] = "0"
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="kz-facts-") as root:
        base = os.path.join(root, "src", "photos")
        for i in range(files):
            record.write(os.path.join(base, f"d{i % 31}", f"f{i}.txt"), "x" * (i % 900 + 10))
        children = record.through_service(root, [("file", base, None)])
        for name, child in children.items():
            with open(os.path.join(out, f"{name}.txt"), "w") as f:
                f.write("\n".join(l.replace(root, "@ROOT@") for l in child.lines) + "\n")
            print(f"{name}: {len(child.lines)} lines, exit {child.proc.returncode}")
        # A transcript of a child that failed is no transfer's record.
        failed = [name for name, child in children.items() if child.proc.returncode != 0]
        if failed:
            print("failed: " + ", ".join(failed) + " did not exit 0")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
