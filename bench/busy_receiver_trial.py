#!/usr/bin/env python3
"""A busy receive service under many senders that loop, some of them killed at random (churn).

One receiver on loopback (`--service desktop`: `recv --loop --manual-accept`, the desktop's receive
service, here accepting every request at once as a desktop with automatic acceptance does;
`--service loop`: plain `recv --loop`) and SENDERS senders, each with an endpoint key of its own,
sending a small file again and again for SECONDS seconds. A share of the senders (--killed-senders)
have each of their sends killed with a chance (--kill-chance) at a random moment (--kill-after),
as a crashed or closed sender is.

What is sent (--content): `same`, the one file again and again, which a receiver that holds it
already answers with next to no data after the first; `fresh`, a new file of random bytes for each
send, each of which must be stored whole under its name.

The senders' pace (--pace) is what the receiver's figures depend on most, so it is a parameter and
the table gives a row for each pace run:
  at-once  a sender starts its next send as soon as the last one ended (or was killed);
  pause    a sender waits --pause seconds between sends.
The default runs both, one after the other, each against a receiver of its own.

Per pace the table says how the sends that were not killed ended, how many were told the receiver
was busy, what the receiver logged, how long a sender's first send after a kill took to start
moving data (median, min–max), and whether every file the receiver stored is the source's bytes.
A pace fails (and the run exits 1) when its receiver ended early, no send succeeded, a stored file
differs from the source, fewer files were stored than sends succeeded, or fewer sends succeeded than
--min-success per cent of those not killed. The senders' errors are counted by their error line (or last line).

Usage: bench/busy_receiver_trial.py BUILD_DIR [SECONDS] [SENDERS] [options]
Run it under the benchmark lock, the receiver and the senders on CPUs of their own:
  flock /work/bench.lock bench/busy_receiver_trial.py build 60 30 --receiver-cpus 0-1 --sender-cpus 2-5
The trial of the receiver under churn (senders back at once, a third of them killed early):
  bench/busy_receiver_trial.py build 60 30 --service loop --pace at-once --size 200000 \\
      --kill-chance 1 --kill-after 0.1-0.9 --min-success 95
"""
import argparse
import collections
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import conditions
from loopback import loopback_ticket


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("build")
    p.add_argument("seconds", nargs="?", type=float, default=60.0)
    p.add_argument("senders", nargs="?", type=int, default=30)
    p.add_argument("--pace", default="at-once,pause", help="at-once, pause, or both (comma-separated)")
    p.add_argument("--pause", type=float, default=1.0, help="seconds between sends at pace 'pause'")
    p.add_argument("--service", choices=("desktop", "loop"), default="desktop")
    p.add_argument("--content", choices=("same", "fresh"), default="same",
                   help="the one file each send, or a new file each send")
    p.add_argument("--size", type=int, default=256 * 1024, help="bytes of the file sent")
    p.add_argument("--killed-senders", type=float, default=1 / 3,
                   help="share of the senders whose sends may be killed")
    p.add_argument("--kill-chance", type=float, default=0.5,
                   help="chance that such a sender's send is killed")
    p.add_argument("--kill-after", default="0.05-1.5", help="seconds after its start, min-max")
    p.add_argument("--tries", default="4", help="the senders' --tries")
    p.add_argument("--receiver-cpus", default="", help="taskset CPUs of the receiver")
    p.add_argument("--sender-cpus", default="", help="taskset CPUs of the senders")
    p.add_argument("--min-success", type=float, default=0.0,
                   help="per cent of the sends not killed that must succeed")
    args = p.parse_args()
    args.paces = [x for x in args.pace.split(",") if x]
    if not args.paces or set(args.paces) - {"at-once", "pause"}:
        p.error("--pace takes at-once, pause or both")
    lo, _, hi = args.kill_after.partition("-")
    args.kill_window = (float(lo), float(hi or lo))
    return args


def pinned(cpus):
    return ["taskset", "-c", cpus] if cpus else []


class Trial:
    """One pace: a receiver of its own, the senders for the trial's seconds, then the checks."""

    def __init__(self, args, pace, engine, source):
        self.args, self.pace, self.engine, self.source = args, pace, engine, source
        self.work = tempfile.mkdtemp(prefix=f"kavri-busy-trial-{pace}-")
        self.env = dict(os.environ, HOME=self.work, KAVRI_PORT_MAPPING="off")
        self.env.pop("XDG_DATA_HOME", None)
        self.env.pop("KAVRI_ENDPOINT_SECRET", None)
        self.out = os.path.join(self.work, "in")
        self.lock = threading.Lock()
        self.counts = collections.Counter()  # what the receiver logged
        # (killed, exit status, told busy, after a kill, first data s, error line, name, digest)
        self.results = []
        self.ticket = None
        self.problems = []

    def read_receiver(self):
        for line in self.receiver.stdout:
            if self.ticket is None and line.startswith("kn1."):
                self.ticket = loopback_ticket(line.strip())
            m = re.match(r"KAVRI_DESKTOP_REQUEST\t(\d+)\tINCOMING_REQUEST", line)
            if m:
                self.receiver.stdin.write("ACCEPT\t" + m.group(1) + "\n")
                self.receiver.stdin.flush()
            with self.lock:
                if line.startswith("receiver busy: "):
                    self.counts["busy refusals"] += 1
                if "came back while its earlier connection" in line:
                    self.counts["dead connections replaced"] += 1
                if "stopped answering before its transfer was approved" in line:
                    self.counts["silent senders let go"] += 1

    def sender_loop(self, n, deadline, killable):
        secret = "%064x" % random.getrandbits(256)
        env = dict(self.env, KAVRI_ENDPOINT_SECRET=secret)
        after_kill = False
        sent = 0
        while time.monotonic() < deadline:
            source, digest = self.source, None
            if self.args.content == "fresh":
                source = os.path.join(self.work, f"s{n:02d}-{sent:05d}.bin")
                with open(source, "wb") as f:
                    f.write(os.urandom(self.args.size))
                digest = conditions.tree_digest(source)
            sent += 1
            started = time.monotonic()
            p = subprocess.Popen(pinned(self.args.sender_cpus) +
                                 [self.engine, "send", self.ticket, source, "--no-relay",
                                  "--tries", self.args.tries],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                                 text=True)
            killed = threading.Event()
            if killable and random.random() < self.args.kill_chance:
                def kill_later(proc=p):
                    time.sleep(random.uniform(*self.args.kill_window))
                    if proc.poll() is None:
                        killed.set()
                        proc.kill()
                threading.Thread(target=kill_later, daemon=True).start()
            # A send that has not ended a minute after the trial's end is stopped and counted as
            # failed.
            hung = threading.Timer(max(1.0, deadline - time.monotonic()) + 60.0, p.kill)
            hung.daemon = True
            hung.start()
            first_data = None
            busy = False
            last = ""
            for line in p.stdout:
                if first_data is None and line.startswith("item-progress-bytes: "):
                    first_data = time.monotonic() - started
                if "receiver busy" in line:
                    busy = True
                # The engine's own error line says most; without one, the last line.
                if line.startswith("ERROR") or (line.strip() and not last.startswith("ERROR")):
                    last = line.strip()
            status = p.wait()
            hung.cancel()
            with self.lock:
                self.results.append((killed.is_set(), status, busy, after_kill, first_data, last,
                                     os.path.basename(source), digest))
            if source != self.source:
                os.remove(source)
            after_kill = killed.is_set()
            if self.pace == "pause" and time.monotonic() < deadline:
                time.sleep(self.args.pause)

    def run(self):
        args = self.args
        service = ["--loop", "--manual-accept"] if args.service == "desktop" else ["--loop"]
        self.receiver = subprocess.Popen(
            pinned(args.receiver_cpus) + [self.engine, "recv", *service, "--no-relay",
                                          "--out", self.out],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            env=self.env, text=True, bufsize=1)
        threading.Thread(target=self.read_receiver, daemon=True).start()
        waited = time.monotonic() + 30
        while self.ticket is None:
            if self.receiver.poll() is not None or time.monotonic() > waited:
                self.problems.append("the receiver printed no ticket")
                self.receiver.kill()
                return
            time.sleep(0.05)
        self.load = conditions.LoadWatch()
        deadline = time.monotonic() + args.seconds
        killable = max(0, round(args.senders * args.killed_senders))
        # The killable senders are spread among the others, as before: every third by default.
        step = args.senders / killable if killable else 0
        marks = {int(i * step) for i in range(killable)}
        threads = [threading.Thread(target=self.sender_loop, args=(n, deadline, n in marks))
                   for n in range(args.senders)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.load_text = self.load.stop()
        if self.receiver.poll() is not None:
            self.problems.append(f"the receiver ended during the trial (exit {self.receiver.returncode})")
        self.receiver.stdin.close()
        try:
            self.receiver.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.receiver.kill()
            self.receiver.wait()

    def check_files(self, digest, ok):
        """The files the receiver stored whole (not partials): with the same file each send, each
        against the source's digest; with a fresh file each send, each succeeded send's file under
        its name against the digest of what was sent. Returns (stored whole, differing or missing)."""
        if self.args.content == "fresh":
            same = differs = 0
            for r in ok:
                path = os.path.join(self.out, r[6])
                if os.path.isfile(path) and conditions.tree_digest(path) == r[7]:
                    same += 1
                else:
                    differs += 1
            return same, differs
        same = differs = 0
        for root, _, names in os.walk(self.out):
            for name in names:
                if name.startswith(".") or name.endswith(".part"):
                    continue
                if conditions.tree_digest(os.path.join(root, name)) == digest:
                    same += 1
                else:
                    differs += 1
        return same, differs

    def row(self, digest):
        """The table's row for this pace and the lines below it; sets `failed`."""
        not_killed = [r for r in self.results if not r[0]]
        ok = [r for r in not_killed if r[1] == 0]
        told_busy = [r for r in not_killed if r[2]]
        resends = [r[4] for r in not_killed if r[3] and r[4] is not None]
        same, differs = self.check_files(digest, ok)
        share = 100.0 * len(ok) / len(not_killed) if not_killed else 0.0
        problems = list(self.problems)
        if not problems:
            if not ok:
                problems.append("no send succeeded")
            if differs:
                problems.append(f"{differs} files missing or not the bytes sent")
            if ok and not same:
                problems.append(f"{len(ok)} sends succeeded but no file was stored whole")
            if ok and share < self.args.min_success:
                problems.append(f"{share:.1f} % succeeded, below {self.args.min_success:g} %")
        self.failed = bool(problems)
        result = "failed: " + "; ".join(problems) if problems else "ok"
        pace = "at once" if self.pace == "at-once" else f"after a {self.args.pause:g} s pause"
        c = self.counts
        cells = [pace, str(len(self.results)), str(len(self.results) - len(not_killed)),
                 f"{len(ok)} of {len(not_killed)} ({share:.1f} %)",
                 f"{len(told_busy)} ({len([r for r in told_busy if r[1] == 0])})",
                 f"{c['busy refusals']} / {c['dead connections replaced']} / "
                 f"{c['silent senders let go']}",
                 conditions.spread(resends) + " s" if resends else "none",
                 f"{same}, {differs} missing or differ", result]
        # Counted alike whatever the key, address or number in them.
        errors = collections.Counter(
            re.sub(r"[0-9]+", "N", re.sub(r"\b[0-9a-f]{16,}\b", "KEY", r[5]))[:160]
            for r in not_killed if r[1] != 0)
        notes = [f"  {self.pace}: {getattr(self, 'load_text', 'machine load: not measured')}"]
        notes += [f"  {self.pace}: {n} failed sends ended with: {text}"
                  for text, n in errors.most_common(5)]
        return cells, notes

    def remove(self):
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    args = parse_args()
    engine = os.path.join(os.path.abspath(args.build), "kavri-zori")
    keep = tempfile.mkdtemp(prefix="kavri-busy-trial-source-")
    source = os.path.join(keep, "payload.bin")
    with open(source, "wb") as f:
        f.write(os.urandom(args.size))
    digest = conditions.tree_digest(source)
    print("\n".join(conditions.header_lines(args.build, ["python3"])))
    print(f"trial: {args.senders} senders for {args.seconds:g} s a pace, a file of {args.size} bytes "
          f"each send ({args.content} content), --tries {args.tries}, receiver `{args.service}` service on loopback; "
          f"{round(args.senders * args.killed_senders)} senders whose sends are killed with a "
          f"chance of {args.kill_chance:g}, {args.kill_after} s after their start; receiver on "
          f"CPUs {args.receiver_cpus or 'any'}, senders on CPUs {args.sender_cpus or 'any'}",
          flush=True)
    header = ["pace", "sends", "killed", "not killed that succeeded", "told busy (then ok)",
              "receiver: busy refusals / dead replaced / silent let go",
              "resend after a kill, s to first data: median (min–max, n)",
              "files stored whole", "result"]
    rows, notes, failed = [], [], False
    try:
        for pace in args.paces:
            trial = Trial(args, pace, engine, source)
            try:
                trial.run()
                cells, more = trial.row(digest)
            finally:
                trial.remove()
            rows.append(cells)
            notes += more
            failed |= trial.failed
    finally:
        shutil.rmtree(keep, ignore_errors=True)
    print("\n| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for cells in rows:
        print("| " + " | ".join(cells) + " |")
    print("\n".join(notes))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
