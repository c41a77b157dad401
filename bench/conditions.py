#!/usr/bin/env python3
"""What a bench's figures were measured under, printed with every table it prints: the build, the
tools' versions, the congestion controls, and the machine's load during the run; and the shared
forms of its figures (a median with its min and max) and of its checks (a digest of a tree).

Used as a module by the Python benches and as a command by the shell ones:

  conditions.py header BUILD_DIR [TOOL...]   the build, kernel, congestion controls, tool versions
  conditions.py watch FILE                   samples the machine's load into FILE until stopped
  conditions.py load FILE                    the load of those samples, in one line
  conditions.py spread VALUE...              "median (min–max, n)" of the numbers given
  conditions.py digest PATH                  a digest of a file or a folder's names and bytes
"""
import hashlib
import os
import re
import signal
import statistics
import subprocess
import sys
import threading
import time


def build_text(build_dir):
    """The build a run used: its folder, type and the commit of its sources."""
    build_dir = os.path.abspath(build_dir)
    kind, source, sanitize = "unknown type", None, ""
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
            for line in f:
                value = line.split("=", 1)[-1].strip()
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    # The project builds RelWithDebInfo when no type is given.
                    kind = value or "RelWithDebInfo (the project's default)"
                elif line.startswith("CMAKE_HOME_DIRECTORY:"):
                    source = value
                elif line.startswith("KAVRI_SANITIZE:") and value not in ("", "OFF"):
                    sanitize = ", sanitizers " + ("address and undefined" if value == "ON" else value)
    except OSError:
        kind = "not a CMake build folder"
    kind += sanitize
    commit = ""
    if source:
        head = subprocess.run(["git", "-C", source, "rev-parse", "--short", "HEAD"],
                              capture_output=True, text=True)
        dirty = subprocess.run(["git", "-C", source, "status", "--porcelain", "--untracked-files=no"],
                               capture_output=True, text=True)
        if head.returncode == 0:
            commit = ", commit " + head.stdout.strip() + (" with changes" if dirty.stdout else "")
    return f"{build_dir} ({kind}{commit})"


VERSION_COMMANDS = {
    "ssh": ["ssh", "-V"],
    "scp": ["ssh", "-V"],
    "sshd": ["ssh", "-V"],
    "rsync": ["rsync", "--version"],
    "python3": ["python3", "--version"],
    "tar": ["tar", "--version"],
    "gcc": ["gcc", "--version"],
    "openssl": ["openssl", "version"],
}


def tool_version(name):
    """The first line a tool prints of its version, or why there is none."""
    command = VERSION_COMMANDS.get(name, [name, "--version"])
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired) as e:
        return f"not runnable ({e.__class__.__name__})"
    text = (done.stdout or done.stderr).strip().splitlines()
    return text[0].strip() if text else f"no version (exit {done.returncode})"


def congestion_text():
    def read(name):
        try:
            with open("/proc/sys/net/ipv4/" + name) as f:
                return f.read().strip()
        except OSError:
            return "?"
    return (f"TCP congestion control {read('tcp_congestion_control')} "
            f"(available: {read('tcp_available_congestion_control')})")


def header_lines(build_dir=None, tools=()):
    lines = [f"date {time.strftime('%Y-%m-%d %H:%M:%S UTC', time.gmtime())}",
             f"machine {os.cpu_count()} CPUs, kernel {os.uname().release}, {congestion_text()}"]
    if build_dir:
        lines.append("build " + build_text(build_dir))
        engine = os.path.join(build_dir, "kavri-zori")
        if os.path.exists(engine):
            done = subprocess.run([engine, "--version"], capture_output=True, text=True)
            lines += [re.sub(r" pid=[0-9]+ \|", "", l) for l in
                      (done.stdout + done.stderr).splitlines() if l.startswith("kavri-zori ")][:1]
    lines += [f"{name}: {tool_version(name)}" for name in dict.fromkeys(tools)]
    return lines


def cpu_times():
    with open("/proc/stat") as f:
        fields = [int(x) for x in f.readline().split()[1:]]
    idle = fields[3] + (fields[4] if len(fields) > 4 else 0)
    return sum(fields), idle


def load_average():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


class LoadWatch:
    """The machine's load while a run goes on: the 1-minute load average sampled every second and
    the share of all CPUs busy from start to end (other engineers' work included)."""

    def __init__(self):
        self.loads = [load_average()]
        self.start = cpu_times()
        self.end = None
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while not self.stopped.wait(1.0):
            self.loads.append(load_average())

    def text(self):
        end = self.end or cpu_times()
        total, idle = end[0] - self.start[0], end[1] - self.start[1]
        busy = 100.0 * (total - idle) / total if total > 0 else 0.0
        return (f"machine load during the run: 1-min load average {min(self.loads):.1f}–"
                f"{max(self.loads):.1f}, all {os.cpu_count()} CPUs {busy:.0f} % busy")

    def stop(self):
        self.stopped.set()
        self.thread.join()
        self.end = cpu_times()
        self.loads.append(load_average())
        return self.text()


def spread(values, digits=2):
    """A median with its min and max and the number of values: "312.10 (260.80–334.60, 3)"."""
    values = sorted(values)
    if not values:
        return "none"
    f = f"{{:.{digits}f}}"
    return (f.format(statistics.median(values)) +
            f" ({f.format(values[0])}–{f.format(values[-1])}, {len(values)})")


def tree_digest(path):
    """A digest of a file's bytes, or of a folder's relative names, kinds and bytes."""
    h = hashlib.sha256()
    if os.path.isfile(path):
        with open(path, "rb") as f:
            return hashlib.file_digest(f, "sha256").hexdigest()
    for root, dirs, files in os.walk(path):
        dirs.sort()
        rel = os.path.relpath(root, path)
        h.update(b"D" + rel.encode() + b"\0")
        for name in sorted(files):
            h.update(b"F" + os.path.join(rel, name).encode() + b"\0")
            with open(os.path.join(root, name), "rb") as f:
                h.update(hashlib.file_digest(f, "sha256").digest())
    return h.hexdigest()


def watch(out):
    """Writes "load busy total" samples to `out` every second until SIGTERM."""
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    with open(out, "w") as f:
        while True:
            total, idle = cpu_times()
            f.write(f"{load_average()} {total - idle} {total}\n")
            f.flush()
            if stop.wait(1.0):
                break
    total, idle = cpu_times()
    with open(out, "a") as f:
        f.write(f"{load_average()} {total - idle} {total}\n")


def load_from(path):
    samples = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3:
                samples.append((float(parts[0]), int(parts[1]), int(parts[2])))
    if not samples:
        return "machine load during the run: not sampled"
    loads = [s[0] for s in samples]
    total = samples[-1][2] - samples[0][2]
    busy = 100.0 * (samples[-1][1] - samples[0][1]) / total if total > 0 else 0.0
    return (f"machine load during the run: 1-min load average {min(loads):.1f}–{max(loads):.1f}, "
            f"all {os.cpu_count()} CPUs {busy:.0f} % busy")


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    command, args = argv[1], argv[2:]
    if command == "header":
        print("\n".join(header_lines(args[0] if args else None, args[1:])))
    elif command == "watch":
        watch(args[0])
    elif command == "load":
        print(load_from(args[0]))
    elif command == "spread":
        numbers = [float(a) for a in args if re.fullmatch(r"[0-9.eE+-]+", a)]
        print(spread(numbers))
    elif command == "digest":
        print(tree_digest(args[0]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
