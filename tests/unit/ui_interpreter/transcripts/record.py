#!/usr/bin/env python3
"""Records the transcripts the interpreter tests read: real engine children on loopback, run with
the argument lists and the event lines the desktop asks for, every line of standard output and
standard error in the order the recorder read them. The temporary folder is written as @ROOT@, in
the fields of event lines too.

  record.py BUILD_DIR OUT_DIR [SCENARIO ...]
"""

import base64
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

ENGINE = None
FAKE = None
TRIES, PROBE, OBSERVE = "4", "8", "0"


def b64(data):
    if isinstance(data, str):
        data = data.encode()
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def plan(items):
    lines = ["FILTER\t" + b64(json.dumps({"folders": [], "extensions": [], "patterns": []},
                                         separators=(",", ":")))]
    for kind, path, payload in items:
        line = kind + "\t" + b64(path)
        if payload is not None:
            line += "\t" + b64(payload)
        lines.append(line)
    lines.append(".")
    return "\n".join(lines) + "\n"


class Child:
    def __init__(self, name, argv, cwd, env=None):
        self.name = name
        self.lines = []
        self.cond = threading.Condition()
        # Received texts go below the home folder.
        full_env = dict(os.environ, KAVRI_PORT_MAPPING="off", HOME=cwd, KAVRI_EVENT_LINES="1")
        full_env.pop("XDG_DATA_HOME", None)
        full_env.update(env or {})
        self.proc = subprocess.Popen([ENGINE] + argv, cwd=cwd, env=full_env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        self.readers = [threading.Thread(target=self._read, args=(s,), daemon=True)
                        for s in (self.proc.stdout, self.proc.stderr)]
        for r in self.readers:
            r.start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode("utf-8", "replace").rstrip("\n").rstrip("\r")
            with self.cond:
                self.lines.append(line)
                self.cond.notify_all()

    def wait_for(self, predicate, timeout=60):
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for line in self.lines:
                    if predicate(line):
                        return line
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"{self.name}: no such line; got {self.lines[-20:]}")
                self.cond.wait(left)

    def write(self, text):
        self.proc.stdin.write(text.encode())
        self.proc.stdin.flush()

    def finish(self, timeout=60):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for r in self.readers:
            r.join()
        return self.proc.returncode


def ticket_of(child):
    return child.wait_for(lambda l: l.startswith("kn1."))


def service(root):
    out = os.path.join(root, "service-out")
    os.makedirs(out, exist_ok=True)
    return Child("lan-recv", ["recv", "--out", out, "--loop", "--manual-accept", "--bind-port",
                              "0", "--no-relay"], root)


def sender(root, ticket, items):
    child = Child("send", [
        "send", ticket, "--cancel-stdin", "--tries", TRIES, "--probe-secs", PROBE,
        "--observe-secs", OBSERVE, "--bind-port", "0", "--no-relay", "--plan-stdin"], root)
    child.write(plan(items))
    return child


def unb64(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4)).decode()


# The events whose fields are words with escaped texts rather than base64 JSON.
WORD_EVENTS = {"EVENT_ITEM_STARTED", "EVENT_ITEM_PROGRESS", "EVENT_ITEM_SAVED", "EVENT_BATCH_PROGRESS",
               "EVENT_REQUEST_INCOMING", "EVENT_FILES_STARTED", "EVENT_FILES_SAVED"}


def without_root(line, root):
    """The line with the temporary folder written as @ROOT@, inside an event's fields as well."""
    prefix, sep, rest = line.rpartition("\t")
    head = prefix.rsplit("\t", 1)[-1] if sep else ""
    # The item facts of several small items share one line, each fact in words.
    grouped = "EVENT_ITEM_FACTS\t" in line
    if sep and head.startswith("EVENT_") and head not in WORD_EVENTS and not grouped:
        line = prefix + sep + b64(unb64(rest).replace(root, "@ROOT@"))
    return line.replace(root, "@ROOT@")


def request_id(line):
    return line.split("\t")[1]


def tagged(inner):
    return lambda l: l.startswith("KAVRI_DESKTOP_REQUEST\t") and l.split("\t", 2)[2].startswith(inner)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def through_service(root, items, answer="ACCEPT", cancel_after=None, sender_cancel_after=None):
    """One send into the receive service; answer is ACCEPT or DECLINE; with cancel_after the
    service cancels the request once a tagged line starts with that text, with
    sender_cancel_after the sender cancels once one of its lines does."""
    svc = service(root)
    ticket = ticket_of(svc)
    snd = sender(root, ticket, items)
    req = svc.wait_for(tagged("INCOMING_REQUEST\t"))
    svc.write(f"{answer}\t{request_id(req)}\n")
    if cancel_after:
        svc.wait_for(tagged(cancel_after))
        svc.write(f"CANCEL\t{request_id(req)}\n")
    if sender_cancel_after:
        snd.wait_for(lambda l: l.startswith(sender_cancel_after))
        snd.write("CANCEL\n")
    snd.finish()
    svc.wait_for(tagged("DESKTOP_REQUEST_FINISHED"))
    svc.finish()
    return {"lan-recv": svc, "send": snd}


def scenario_file(root):
    src = os.path.join(root, "src", "report.txt")
    write(src, "quarterly numbers\n" * 64)
    return through_service(root, [("file", src, None)])


def scenario_folder(root):
    base = os.path.join(root, "src", "photos")
    write(os.path.join(base, "a.txt"), "first\n")
    write(os.path.join(base, "trip", "b.txt"), "second file\n" * 10)
    return through_service(root, [("file", base, None)])


def scenario_many_files(root):
    """A folder of many small files in three subfolders, which the engine reports in runs."""
    base = os.path.join(root, "src", "notes")
    for i in range(60):
        write(os.path.join(base, f"part{i % 3}", f"note {i}.txt"), f"note {i}\n" * (i + 1))
    return through_service(root, [("file", base, None)])


def scenario_text(root):
    return through_service(root, [("text", "/kavri-memory/text-1.txt", "hello from the desktop")])


def scenario_decline(root):
    src = os.path.join(root, "src", "secret.txt")
    write(src, "not for you\n")
    return through_service(root, [("file", src, None)], answer="DECLINE")


def scenario_receiver_cancel(root):
    src = os.path.join(root, "src", "big.bin")
    write(src, os.urandom(256 << 20))
    return through_service(root, [("file", src, None)], cancel_after="=== item #")


def scenario_sender_cancel(root):
    src = os.path.join(root, "src", "big.bin")
    write(src, os.urandom(64 << 20))
    return through_service(root, [("file", src, None)],
                           sender_cancel_after="item-progress-bytes: ")


def scenario_phrase_name(root):
    src = os.path.join(root, "src", "receiver-cancelled sender-cancelled batch failed: x")
    write(src, "a file whose name reads like a failure\n")
    return through_service(root, [("file", src, None)])


def start_fake():
    fake = subprocess.Popen([FAKE], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    url = fake.stdout.readline().split()[1]
    return fake, url


def scenario_room(root):
    """A pairing-code room: a host child waits with its code, a claim receive takes it, the host
    is handed the plan."""
    fake, url = start_fake()
    try:
        src = os.path.join(root, "src", "notes.txt")
        write(src, "room notes\n")
        out = os.path.join(root, "claim-out")
        os.makedirs(out, exist_ok=True)
        host = Child("host", [
            "host", "--room-code", "KZ7Q2M", "--tries", TRIES, "--probe-secs", PROBE,
            "--observe-secs", OBSERVE, "--bind-port", "0", "--rendezvous-url", url,
            "--no-relay"], root)
        host.wait_for(lambda l: l.startswith("empty room ready;"))
        host.write(plan([("file", src, None)]))
        recv = Child("recv", ["recv", "--claim", "KZ7Q2M", "--out", out, "--manual-accept",
                              "--bind-port", "0", "--rendezvous-url", url, "--no-relay"], root)
        recv.wait_for(lambda l: l.startswith("INCOMING_REQUEST\t"))
        recv.write("ACCEPT\n")
        host.finish()
        recv.finish()
        return {"host": host, "recv": recv}
    finally:
        fake.stdin.close()
        fake.wait()


def scenario_claim_unknown(root):
    """A typed code that names no room."""
    fake, url = start_fake()
    try:
        out = os.path.join(root, "claim-out")
        os.makedirs(out, exist_ok=True)
        recv = Child("recv", ["recv", "--claim", "QQ88QQ", "--out", out, "--manual-accept",
                              "--bind-port", "0", "--rendezvous-url", url, "--no-relay"], root)
        recv.finish()
        return {"recv": recv}
    finally:
        fake.stdin.close()
        fake.wait()


SCENARIOS = {
    "file": scenario_file,
    "folder": scenario_folder,
    "many-files": scenario_many_files,
    "text": scenario_text,
    "decline": scenario_decline,
    "receiver-cancel": scenario_receiver_cancel,
    "sender-cancel": scenario_sender_cancel,
    "phrase-name": scenario_phrase_name,
    "room": scenario_room,
    "claim-unknown": scenario_claim_unknown,
}


def main():
    global ENGINE, FAKE
    build, out_dir = sys.argv[1], sys.argv[2]
    ENGINE = os.path.join(build, "kavri-zori")
    FAKE = os.path.join(build, "tests", "fakes", "kavri_fake_rendezvous")
    names = sys.argv[3:] or list(SCENARIOS)
    for name in names:
        with tempfile.TemporaryDirectory(prefix="kz-transcript-") as root:
            children = SCENARIOS[name](root)
            for child_name, child in children.items():
                text = "\n".join(without_root(line, root) for line in child.lines) + "\n"
                write(os.path.join(out_dir, f"{name}.{child_name}.txt"), text)
                print(f"{name}.{child_name}: {len(child.lines)} lines, exit {child.proc.returncode}")


if __name__ == "__main__":
    main()
