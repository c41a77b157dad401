#!/usr/bin/env python3
"""Runs a command and reports when its first progress line with bytes moved arrives, read through
a pipe or through a terminal (a pseudo-terminal), as a person or the desktop would read it.

  first_progress.py pipe|tty COMMAND...
Prints "first progress after S s" (from the start of the command), or "no progress line", and
passes the command's exit status on.
"""
import os
import pty
import re
import subprocess
import sys
import time

PROGRESS = re.compile(rb"(?:sender-batch-progress-bytes: ([0-9]+)|  progress: ([0-9.]+)/)")


def moved(line):
    m = PROGRESS.search(line)
    return m is not None and float(m.group(1) or m.group(2)) > 0


def lines_from(fd):
    pending = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            return
        pending += chunk
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            yield line


def main():
    mode, command = sys.argv[1], sys.argv[2:]
    start = time.monotonic()
    if mode == "tty":
        master, slave = pty.openpty()
        proc = subprocess.Popen(command, stdout=slave, stderr=subprocess.DEVNULL)
        os.close(slave)
        source = master
    else:
        proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        source = proc.stdout.fileno()
    first = None
    for line in lines_from(source):
        if first is None and moved(line):
            first = time.monotonic() - start
    status = proc.wait()
    total = time.monotonic() - start
    if first is None:
        print(f"no progress line (command took {total:.1f} s)")
    else:
        print(f"first progress after {first:.2f} s (command took {total:.1f} s)")
    sys.exit(status)


if __name__ == "__main__":
    main()
