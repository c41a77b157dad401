#!/usr/bin/env python3
"""Runs a sender command and prints the payload-phase rate taken from its progress lines: the bytes
moved between its first progress line with bytes moved and its last, over the time between the two
(each line stamped as it arrives through a pipe).

  payload_rate.py COMMAND...
Prints "payload MiB/s R (B bytes in S s)" (none when those lines came within 0.2 s), then
"command MiB/s R (B bytes in S s)" (the bytes of its last progress line over the command's whole
time), "none" for either that cannot be taken, and passes the command's exit status on; its output
goes to standard error.
"""
import re
import subprocess
import sys
import time

BATCH = re.compile(rb"^sender-batch-progress-bytes: ([0-9]+)")
# The shortest payload phase that gives a rate.
SHORTEST = 0.2


def main():
    start = time.monotonic()
    proc = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    first = last = None
    for line in proc.stdout:
        now = time.monotonic()
        sys.stderr.buffer.write(line)
        m = BATCH.match(line)
        if not m or int(m.group(1)) == 0:
            continue
        point = (now, int(m.group(1)))
        if first is None:
            first = point
        last = point
    status = proc.wait()
    total = time.monotonic() - start
    if first is None or last[0] <= first[0] or last[1] <= first[1]:
        print("payload MiB/s none (fewer than two progress lines with bytes moved)")
    elif last[0] - first[0] < SHORTEST:
        # Lines that come together time their pipe, not the transfer.
        print(f"payload MiB/s none (its lines came within {last[0] - first[0]:.3f} s)")
    else:
        secs = last[0] - first[0]
        moved = last[1] - first[1]
        print(f"payload MiB/s {moved / secs / 1048576:.1f} ({moved} bytes in {secs:.2f} s)")
    if last is None:
        print("command MiB/s none (no progress line with bytes moved)")
    else:
        print(f"command MiB/s {last[1] / total / 1048576:.1f} ({last[1]} bytes in {total:.2f} s)")
    sys.exit(status)


main()
