#!/usr/bin/env python3
"""How soon a send started again after its sender crashed moves data.

One `recv --loop --no-relay` on loopback receives a large file. Each round starts a send of it,
kills the sender (SIGKILL) once the receiver has stored part of it, and at once starts the same
send again with the same HOME and the same endpoint key (KAVRI_ENDPOINT_SECRET, as the desktop
gives its send children). The time measured runs from the second
sender's start to its first progress line beyond the offset it resumed from. Every round ends
with the file whole and nothing beside it.

With NEW_KEY=1 each send has a key of its own instead, as a command-line send started again has.

A round whose send fails, whose file is not whole or that leaves anything beside it prints
"failed" and why, never a figure, and the run then exits 1. The output begins with the build and
ends with the figures' median (min–max) and the machine's load during the run.

Usage: bench/resend_after_crash.py BUILD_DIR [ROUNDS] [MIB]  (BUILD_DIR holds kavri-zori)
Run it under the benchmark lock on the benchmark CPUs:
  flock /work/bench.lock taskset -c 0-5 bench/resend_after_crash.py build 10 1024
"""
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import conditions
from loopback import loopback_ticket

build = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 10
mib = int(sys.argv[3]) if len(sys.argv) > 3 else 1024
engine = os.path.join(build, "kavri-zori")
# In memory where there is room: two copies of the file per run, and no disk in the figures.
work = tempfile.mkdtemp(prefix="kavri-resend-",
                        dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
atexit.register(shutil.rmtree, work, True)
recv_home = os.path.join(work, "recv-home")
send_home = os.path.join(work, "send-home")
os.makedirs(recv_home)
os.makedirs(send_home)
base_env = dict(os.environ, KAVRI_PORT_MAPPING="off")
base_env.pop("XDG_DATA_HOME", None)
base_env.pop("KAVRI_ENDPOINT_SECRET", None)

source = os.path.join(work, "big.bin")
with open(source, "wb") as f:
    block = os.urandom(1 << 20)
    for _ in range(mib):
        f.write(block)
digest = conditions.tree_digest(source)
print("\n".join(conditions.header_lines(build)))
print(f"{mib} MiB file on loopback, work folder {work}, CPUs {sorted(os.sched_getaffinity(0))}, "
      f"{'a new key' if os.environ.get('NEW_KEY') == '1' else 'the same key'} for the resend",
      flush=True)
load = conditions.LoadWatch()


out = os.path.join(work, "in")
receiver = subprocess.Popen(
    [engine, "recv", "--out", out, "--loop", "--no-relay"], stdout=subprocess.PIPE,
    stderr=subprocess.STDOUT, env=dict(base_env, HOME=recv_home), text=True, bufsize=1)
atexit.register(receiver.kill)
ticket = None
recv_lines = []  # (monotonic time, line)
recv_cond = threading.Condition()


def read_receiver():
    global ticket
    for line in receiver.stdout:
        with recv_cond:
            if ticket is None and line.startswith("kn1."):
                ticket = loopback_ticket(line.strip())
            recv_lines.append((time.monotonic(), line.rstrip("\n")))
            recv_cond.notify_all()


threading.Thread(target=read_receiver, daemon=True).start()
with recv_cond:
    if not recv_cond.wait_for(lambda: ticket is not None, timeout=30):
        sys.exit("receiver printed no ticket")


sender_secret = os.urandom(32).hex()
new_key = os.environ.get("NEW_KEY") == "1"


def start_sender():
    env = dict(base_env, HOME=send_home)
    if not new_key:
        env["KAVRI_ENDPOINT_SECRET"] = sender_secret
    return subprocess.Popen([engine, "send", ticket, source, "--no-relay"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                            text=True, bufsize=1)


sender_figures = []
failed_rounds = 0


def round_failed(n, why):
    global failed_rounds
    failed_rounds += 1
    print("round %d: failed: %s" % (n, why), flush=True)
    for proc in (first, second):
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()


for n in range(rounds):
    first = second = None
    for name in os.listdir(out) if os.path.isdir(out) else []:
        path = os.path.join(out, name)
        shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    first = start_sender()
    # Killed once the sender has heard that a quarter of the file is stored: its lines come while
    # the file is sent, the receiver's own may come only at the end.
    quarter = mib * (1 << 20) // 4
    stored = threading.Event()

    def read_first(proc=first):
        for line in proc.stdout:
            m = re.match(r"item-progress-bytes: (\d+)/", line)
            if m and int(m.group(1)) >= quarter:
                stored.set()

    threading.Thread(target=read_first, daemon=True).start()
    # Up to two minutes, or until the first send ended without getting there.
    waited = time.monotonic() + 120
    while not stored.wait(0.1) and first.poll() is None and time.monotonic() < waited:
        pass
    if not stored.is_set():
        round_failed(n, "the first send moved no data (exit %s)" % first.poll())
        continue
    first.kill()
    first.wait()
    started = time.monotonic()
    second = start_sender()
    resumed_from = None
    sender_first = None
    sender_out = []
    first_line = None
    for line in second.stdout:
        sender_out.append(line)
        m = re.match(r"item-progress-bytes: (\d+)/", line)
        if m and sender_first is None:
            if resumed_from is None:
                resumed_from = int(m.group(1))
                first_line = time.monotonic() - started
            elif int(m.group(1)) > resumed_from:
                sender_first = time.monotonic() - started
    # A rest that went in one piece has only the one line.
    if sender_first is None:
        sender_first = first_line
    status = second.wait()
    stored_path = os.path.join(out, "big.bin")
    whole = os.path.isfile(stored_path) and conditions.tree_digest(stored_path) == digest
    extra = sorted(os.listdir(out)) if os.path.isdir(out) else []
    if status != 0 or not whole or extra != ["big.bin"]:
        round_failed(n, "status %d, whole %s, folder %s\n%s" % (status, whole, extra,
                                                               "".join(sender_out[-20:])))
        continue
    sender_figures.append(sender_first)
    print("round %d: resumed from %s, first data after %.2fs" % (n, resumed_from, sender_first),
          flush=True)

print("first data after the resend, s: median (min–max, rounds that succeeded): %s; failed "
      "rounds: %d of %d" % (conditions.spread(sender_figures), failed_rounds, rounds))
print(load.stop())
sys.exit(1 if failed_rounds or receiver.poll() is not None else 0)
