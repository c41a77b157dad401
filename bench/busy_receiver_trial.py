#!/usr/bin/env python3
"""A busy desktop receive service under many senders, a third of them killed at random.

One `recv --loop --manual-accept` (the desktop's receive service, here accepting every request at
once as a desktop with automatic acceptance does) and SENDERS senders on loopback, each with an
endpoint key of its own, sending a small file again and again for SECONDS seconds. A third of the
senders are killed at random moments, as a crashed or closed sender is. Counts how the sends that
were not killed ended, how many were told the receiver was busy, and how long a sender's first
send after a kill took to start moving data.

Usage: bench/busy_receiver_trial.py BUILD_DIR [SECONDS] [SENDERS]
Run it under the benchmark lock on the benchmark CPUs:
  flock /work/bench.lock taskset -c 0-5 bench/busy_receiver_trial.py build 60 30
"""
import os
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

from loopback import loopback_ticket

build = sys.argv[1]
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
senders = int(sys.argv[3]) if len(sys.argv) > 3 else 30
engine = os.path.join(build, "kavri-zori")
work = tempfile.mkdtemp(prefix="kavri-busy-trial-")
env = dict(os.environ, HOME=work, KAVRI_PORT_MAPPING="off")
env.pop("XDG_DATA_HOME", None)


receiver = subprocess.Popen(
    [engine, "recv", "--loop", "--manual-accept", "--no-relay", "--out", os.path.join(work, "in")],
    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True,
    bufsize=1)
ticket = None
busy_refusals = 0
replaced = 0
silent_closed = 0
lock = threading.Lock()


def read_receiver():
    global ticket, busy_refusals, replaced, silent_closed
    for line in receiver.stdout:
        if ticket is None and line.startswith("kn1."):
            ticket = loopback_ticket(line.strip())
        m = re.match(r"KAVRI_DESKTOP_REQUEST\t(\d+)\tINCOMING_REQUEST", line)
        if m:
            receiver.stdin.write("ACCEPT\t" + m.group(1) + "\n")
            receiver.stdin.flush()
        with lock:
            if line.startswith("receiver busy: "):
                busy_refusals += 1
            if "came back while its earlier connection" in line:
                replaced += 1
            if "stopped answering before its transfer was approved" in line:
                silent_closed += 1


threading.Thread(target=read_receiver, daemon=True).start()
while ticket is None:
    if receiver.poll() is not None:
        sys.exit("receiver ended before its ticket")
    time.sleep(0.05)

source = os.path.join(work, "payload.bin")
with open(source, "wb") as f:
    f.write(os.urandom(256 * 1024))

results = []  # (sender, killed, exit status, seconds, told busy, after a kill, first data s)
deadline = time.monotonic() + seconds


def sender_loop(n, killable):
    secret = "%064x" % random.getrandbits(256)
    senv = dict(env, KAVRI_ENDPOINT_SECRET=secret)
    after_kill = False
    while time.monotonic() < deadline:
        started = time.monotonic()
        p = subprocess.Popen([engine, "send", ticket, source, "--no-relay", "--tries", "4"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=senv,
                             text=True)
        killer = None
        killed = threading.Event()
        if killable and random.random() < 0.5:
            def kill_later(proc=p):
                time.sleep(random.uniform(0.05, 1.5))
                if proc.poll() is None:
                    killed.set()
                    proc.kill()
            killer = threading.Thread(target=kill_later, daemon=True)
            killer.start()
        # A send that has not ended a minute after the trial's end is stopped and counted as
        # failed.
        hung = threading.Timer(max(1.0, deadline - time.monotonic()) + 60.0, p.kill)
        hung.daemon = True
        hung.start()
        first_data = None
        busy = False
        for line in p.stdout:
            if first_data is None and line.startswith("item-progress-bytes: "):
                first_data = time.monotonic() - started
            if "receiver busy" in line:
                busy = True
        status = p.wait()
        hung.cancel()
        with lock:
            results.append((n, killed.is_set(), status, time.monotonic() - started, busy,
                            after_kill, first_data))
        after_kill = killed.is_set()


threads = [threading.Thread(target=sender_loop, args=(n, n % 3 == 0)) for n in range(senders)]
for t in threads:
    t.start()
for t in threads:
    t.join()
receiver.stdin.close()
try:
    receiver.wait(timeout=30)
except subprocess.TimeoutExpired:
    receiver.kill()

not_killed = [r for r in results if not r[1]]
ok = [r for r in not_killed if r[2] == 0]
told_busy = [r for r in not_killed if r[4]]
busy_then_ok = [r for r in told_busy if r[2] == 0]
resends = [r for r in not_killed if r[5]]
resend_first = sorted(r[6] for r in resends if r[6] is not None)
print("sends: %d, killed: %d, not killed: %d" % (len(results), len(results) - len(not_killed),
                                                  len(not_killed)))
print("not killed that succeeded: %d of %d (%.1f %%)" % (
    len(ok), len(not_killed), 100.0 * len(ok) / max(1, len(not_killed))))
print("not killed told busy: %d, of them succeeded on a retry: %d" % (len(told_busy),
                                                                   len(busy_then_ok)))
print("receiver: busy refusals logged %d, dead connections replaced %d, silent senders let go %d"
      % (busy_refusals, replaced, silent_closed))
if resend_first:
    print("resend after a kill, seconds to first data: median %.2f, max %.2f (%d resends)" % (
        resend_first[len(resend_first) // 2], resend_first[-1], len(resend_first)))
    # A resend that was told the receiver is busy waited for a slot, not for its dead connection.
    for told, name in ((False, "never told busy"), (True, "told busy")):
        part = sorted(r[6] for r in resends if r[6] is not None and r[4] == told)
        if part:
            print("  of them %s: median %.2f, max %.2f (%d resends)" % (
                name, part[len(part) // 2], part[-1], len(part)))
failed = [r for r in not_killed if r[2] != 0]
print("failed sends (not killed): %d" % len(failed))
