#!/usr/bin/env python3
"""Launches the built application offscreen on a storage home and checks that it comes to rest:
from 10 s after its console's first frame it uses at most 2 % of one core (the whole process,
threads that have ended included, from /proc/PID/stat), and it never prints that an object was
destroyed during its incubation.

usage: settle-test.py --app ZARVO long-history --generator DIR
       settle-test.py --app ZARVO unclear-draft --demo-home ZARVO_DEMO_HOME

long-history   a home of 100,000 messages in 2,000 chats (one of about 20,000 messages), made at
               test time by the generator in DIR (make-home.sh; it writes only into the home it
               is given), WhatsApp turned off
unclear-draft  the demonstration home, whose draft to Ava Thompson records that its body may or
               may not have gone out, with a delivered message of the same text in her chat
"""
import argparse
import glob
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

# The figures the check holds the application to.
SETTLE_AFTER_FIRST_FRAME_S = 10.0
WINDOW_S = 8.0
MAX_SHARE_OF_A_CORE = 0.02
WARNING = "destroyed during incubation"

AVA_DRAFT_BODY = "Booked! Table for two at 7:30 on Friday \U0001F35D"
APPLE_EPOCH = 978307200  # 2001-01-01 UTC in Unix seconds


def fail(message):
    print(f"settle-test: {message}", file=sys.stderr, flush=True)
    sys.exit(1)


def make_long_history(generator, home):
    script = os.path.join(generator, "make-home.sh")
    if not os.path.isfile(script):
        print(f"settle-test: skipped: no history generator at {script}", file=sys.stderr, flush=True)
        sys.exit(77)
    started = time.monotonic()
    run = subprocess.run(["bash", script, home, "100000", "1950", "20000"], capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"make-home.sh failed:\n{run.stdout}{run.stderr}")
    # The WhatsApp threads are the newest and the first one would open at launch, with nothing to
    # show while no companion service answers: without them the newest iMessage chat opens, with
    # a transcript as long as a real one.
    shutil.rmtree(os.path.join(home, ".pelta-mcp"))
    settings_path = os.path.join(home, ".orrin-mcp", "settings.json")
    with open(settings_path, encoding="utf-8") as f:
        settings = json.load(f)
    settings.setdefault("transports", {})["whatsapp"] = {"enabled": False, "require_approval": True}
    with open(settings_path, "w", encoding="utf-8") as f:
        json.dump(settings, f)
    print(f"made a home of 100,000 messages in {time.monotonic() - started:.1f} s", flush=True)
    return {}


def make_unclear_draft_home(demo_home_tool, home):
    run = subprocess.run([os.path.abspath(demo_home_tool), "--output", home], capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"zarvo-demo-home failed:\n{run.stdout}{run.stderr}")
    # The draft to Ava alone (the group draft to her and Noah has another body).
    draft_path, draft = None, None
    for path in glob.glob(os.path.join(home, ".orrin-mcp", "drafts", "*.json")):
        with open(path, encoding="utf-8") as f:
            candidate = json.load(f)
        if candidate.get("body") == AVA_DRAFT_BODY:
            draft_path, draft = path, candidate
    if draft is None:
        fail("the demonstration home has no draft to Ava Thompson")
    draft["delivery_progress"] = {"completed_attachment_count": 0, "body_sent": False, "ambiguous_part": "body"}
    with open(draft_path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(draft, f, ensure_ascii=False, indent=2)
    os.replace(draft_path + ".tmp", draft_path)

    # The body as Messages recorded it: delivered, from the user, in her one-to-one chat.
    db = sqlite3.connect(os.path.join(home, "Library", "Messages", "chat.db"))
    handle = draft["to_handle"]
    row = db.execute(
        "SELECT chat.ROWID, handle.ROWID FROM chat JOIN chat_handle_join j ON j.chat_id = chat.ROWID "
        "JOIN handle ON handle.ROWID = j.handle_id WHERE chat.style = 45 AND handle.id = ?",
        (handle,)).fetchone()
    if row is None:
        fail(f"no one-to-one chat with {handle} in the demonstration home")
    chat_id, handle_id = row
    now_ns = int((time.time() - APPLE_EPOCH) * 1e9)
    cursor = db.execute(
        "INSERT INTO message (guid, text, handle_id, service, date, date_delivered, is_from_me, is_sent, "
        "is_delivered, is_finished, is_read) VALUES (?, ?, ?, 'iMessage', ?, ?, 1, 1, 1, 1, 1)",
        ("5E771E00-0000-4000-8000-0000000000A1", AVA_DRAFT_BODY, handle_id, now_ns - 60_000_000_000,
         now_ns - 59_000_000_000))
    db.execute("INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (?, ?, ?)",
               (chat_id, cursor.lastrowid, now_ns - 60_000_000_000))
    db.commit()
    db.close()
    bin_dir = os.path.join(home, "bin")
    return {
        "ZARVO_FAKE_OSASCRIPT_SCENARIO": os.path.join(bin_dir, "osascript-scenario.json"),
        "ZARVO_FAKE_OSASCRIPT_LOG": os.path.join(bin_dir, "osascript-calls.jsonl"),
        "ZARVO_CONTACTS_PATH": os.path.join(home, "contacts.vcf"),
    }


def cpu_ms(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime: the whole process, threads that have already ended included
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--generator")
    parser.add_argument("--demo-home")
    parser.add_argument("home_kind", choices=["long-history", "unclear-draft"])
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="zarvo-settle-")
    try:
        home = os.path.join(scratch, "storage")
        if args.home_kind == "long-history":
            extra = make_long_history(args.generator, home)
        else:
            extra = make_unclear_draft_home(args.demo_home, home)
        return run_app(args.app, home, extra, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def run_app(app, home, extra, scratch):
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "ZARVO_STARTUP_REPORT"):
        env.pop(name, None)
    dirs = {name: os.path.join(scratch, name.lower()) for name in
            ("HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME")}
    for path in dirs.values():
        os.makedirs(path, mode=0o700)
    env.update(dirs)
    # The console's first frame is known by the picture the application saves of it, and says so,
    # once it has drawn with the console built; the application then runs on untouched.
    env.update({"LUMARO_HOME": home, "QT_QPA_PLATFORM": "offscreen", "ZARVO_INSTANCE": f"settle-{os.getpid()}",
                "ZARVO_SCREENSHOT": os.path.join(scratch, "first-frame.png")})
    env.update(extra)
    log_path = os.path.join(scratch, "app.log")
    log = open(log_path, "w")
    started = time.monotonic()
    process = subprocess.Popen([os.path.abspath(app)], env=env, cwd=scratch, stdout=log, stderr=subprocess.STDOUT)

    def log_text():
        with open(log_path, errors="replace") as f:
            return f.read()

    def stop():
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        log.close()

    try:
        first_frame = None
        while first_frame is None and process.poll() is None and time.monotonic() - started < 90:
            if "Saved a screenshot of the console" in log_text():
                first_frame = time.monotonic()
            else:
                time.sleep(0.1)
        if first_frame is None:
            stop()
            sys.stderr.write(log_text()[-4000:])
            fail("the console never drew" if process.returncode is None or process.returncode == 0
                 else f"the application ended with {process.returncode} before its console drew")
        at_first_frame = cpu_ms(process.pid)
        time.sleep(max(0.0, first_frame + SETTLE_AFTER_FIRST_FRAME_S - time.monotonic()))
        t0, cpu0 = time.monotonic(), cpu_ms(process.pid)
        time.sleep(WINDOW_S)
        t1, cpu1 = time.monotonic(), cpu_ms(process.pid)
    except (FileNotFoundError, ProcessLookupError):
        stop()
        sys.stderr.write(log_text()[-4000:])
        fail(f"the application ended with {process.returncode} while it was measured")
    stop()
    warnings = [line for line in log_text().splitlines() if WARNING in line]
    share = (cpu1 - cpu0) / ((t1 - t0) * 1000)
    print(f"first frame {first_frame - started:.1f} s after the launch, {at_first_frame:.0f} ms of processor "
          f"time by then and {cpu0:.0f} ms {SETTLE_AFTER_FIRST_FRAME_S:.0f} s later; then "
          f"{share * 100:.1f} % of one core over {t1 - t0:.1f} s; {len(warnings)} incubation warnings", flush=True)
    ok = True
    if share > MAX_SHARE_OF_A_CORE:
        print(f"settle-test: not at rest: {share * 100:.1f} % of one core from "
              f"{SETTLE_AFTER_FIRST_FRAME_S:.0f} s after the first frame", file=sys.stderr)
        ok = False
    if warnings:
        print(f"settle-test: {len(warnings)} objects destroyed during their incubation, the first:\n  "
              + "\n  ".join(warnings[:5]), file=sys.stderr)
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
