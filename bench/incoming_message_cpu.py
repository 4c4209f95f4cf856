#!/usr/bin/env python3
"""The processor time one incoming message costs the running application.

Launches the built application offscreen on a storage home (a copy: messages are appended to
it), waits until it is quiet, then appends messages one at a time through the write-ahead log,
as Messages and the WhatsApp service write theirs (a writer connection kept open), and reads
the whole process's processor time (/proc/PID/stat, so threads that have already ended count)
from just before the write until the process is quiet again.

usage: incoming_message_cpu.py --app build/src/app/zarvo --home COPY [--kind imessage|whatsapp]
       [--rounds 10] [--cores 6,7]
"""
import argparse, os, sqlite3, statistics, subprocess, sys, tempfile, time

ap = argparse.ArgumentParser()
ap.add_argument("--app", default="build/src/app/zarvo")
ap.add_argument("--home", required=True)
ap.add_argument("--kind", choices=["imessage", "whatsapp"], default="imessage")
ap.add_argument("--rounds", type=int, default=10)
ap.add_argument("--cores", default="")
ap.add_argument("--quiet-ms", type=float, default=1500, help="no processor time for this long: quiet")
a = ap.parse_args()

scratch = tempfile.mkdtemp(prefix="incoming-")
real, xdg = os.path.join(scratch, "home"), os.path.join(scratch, "xdg")
os.makedirs(real); os.makedirs(xdg, mode=0o700)
env = dict(os.environ)
env.pop("DISPLAY", None); env.pop("WAYLAND_DISPLAY", None)
env.update({"LUMARO_HOME": a.home, "HOME": real, "XDG_RUNTIME_DIR": xdg, "QT_QPA_PLATFORM": "offscreen",
            "ZARVO_INSTANCE": "incoming-" + str(os.getpid())})
log = os.path.join(scratch, "app.log")
cmd = (["taskset", "-c", a.cores] if a.cores else []) + [a.app]
app = subprocess.Popen(cmd, env=env, stdout=open(log, "w"), stderr=subprocess.STDOUT)
tick = os.sysconf("SC_CLK_TCK")


def cpu_ms():
    f = open(f"/proc/{app.pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(f[11]) + int(f[12])) * 1000 / tick


def wait_quiet(limit_s=60):
    """Waits until the process used no processor time for quiet-ms; returns its time then."""
    start = time.time(); last = cpu_ms(); since = time.time()
    while time.time() - start < limit_s:
        time.sleep(0.1)
        now = cpu_ms()
        if now != last:
            last, since = now, time.time()
        elif (time.time() - since) * 1000 >= a.quiet_ms:
            return now
    return None


if a.kind == "imessage":
    db = sqlite3.connect(os.path.join(a.home, "Library/Messages/chat.db"), isolation_level=None)
    def append():
        db.execute("BEGIN")
        chat, handle = db.execute("SELECT chat_id, handle_id FROM chat_handle_join ORDER BY random() LIMIT 1").fetchone()
        date = db.execute("SELECT max(date) FROM message").fetchone()[0] + 1_000_000_000
        cur = db.execute("INSERT INTO message (guid, text, handle_id, service, date, is_from_me, is_read, is_finished) "
                         "VALUES ('incoming-' || hex(randomblob(8)), 'Hello', ?, 'iMessage', ?, 0, 0, 1)", (handle, date))
        db.execute("INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (?, ?, ?)",
                   (chat, cur.lastrowid, date))
        db.execute("COMMIT")
else:
    db = sqlite3.connect(os.path.join(a.home, ".pelta-mcp/messages.db"), isolation_level=None)
    def append():
        db.execute("BEGIN")
        jid = db.execute("SELECT thread_jid FROM threads ORDER BY random() LIMIT 1").fetchone()[0]
        ts = db.execute("SELECT max(ts) FROM messages").fetchone()[0] + 1000
        db.execute("INSERT INTO messages (message_id, thread_jid, from_me, ts, body) "
                   "VALUES ('INCOMING' || hex(randomblob(8)), ?, 0, ?, 'Hello')", (jid, ts))
        db.execute("UPDATE threads SET last_message_ts = ? WHERE thread_jid = ?", (ts, jid))
        db.execute("COMMIT")
db.execute("PRAGMA journal_mode=WAL")

try:
    settled = wait_quiet(120)
    print(f"start-up: {settled} ms of processor time until quiet", flush=True)
    if settled is None:
        print("did not come to rest"); sys.exit(1)
    costs = []
    for _ in range(a.rounds):
        before = cpu_ms()
        append()
        after = wait_quiet()
        if after is None:
            print("did not come to rest after a message"); sys.exit(1)
        costs.append(after - before)
        print(f"message: {after - before:.0f} ms", flush=True)
    # Each figure is counted in whole clock ticks; over many messages the mean is the finer one.
    print(f"{a.kind}: mean {statistics.mean(costs):.1f} ms, median {statistics.median(costs):.0f} ms, "
          f"{min(costs):.0f} to {max(costs):.0f} ms of processor time per message ({len(costs)} messages; "
          f"clock tick {1000 / tick:.0f} ms)")
finally:
    app.terminate()
    try:
        app.wait(10)
    except subprocess.TimeoutExpired:
        app.kill()
