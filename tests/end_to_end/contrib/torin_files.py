"""Log files written by torin-host for the tests of the contrib configurations.

Writes records of every layout into a log directory in piece mode (with
rollover and one writer restart), parses the records back from the files, and
compares them with what a shipper or viewer made of them.
"""

import collections
import os
import re
import shutil
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", "..", ".."))

# A record's first line, and the only line of a record that starts like this
# once every line feed of a text is followed by the continuation indent.
TIME_STAMP_LINE = re.compile(rb"^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\]$", re.M)

# The width of the label column of the main log's event records ("Message").
EVENT_INDENT = b" " * 26

CATALOGUE = """<?xml version="1.0" encoding="UTF-8"?>
<events>
  <event no="1001" level="1" module="core" description="service started"
         effect="requests accepted" stratage="none" format="%d components, state %s"/>
  <event no="1002" level="1" module="load" description="load record"
         effect="none" stratage="none" format="record %s of the load"/>
  <event no="2001" level="2" module="gateway" description="slow answer"
         effect="request delayed" stratage="check the peer" format="peer %s answered after %s ms"/>
  <event no="3001" level="3" module="settle&#10;batch" description="batch&#10;rejected"
         effect="batch stays open" stratage="none" format="batch %s"/>
</events>
"""

# Piece mode: pieces of 1 MB, 50 kept per kind (nothing is deleted by the
# amount the tests write), business exceptions in ".bizx" (the default).
HOST_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<host>
  <plugin>
    <args cfgfile="catalogue.xml" max_file_size="1" total_file_size="50"/>
  </plugin>
  <pub>
    <AppInfo AppName="Ship" SvrName="Svr" AppID="3" SvrID="5"/>
  </pub>
</host>
"""


def log(message):
    print(message, flush=True)


def find_torin_host():
    """TORIN_HOST if set, else the first executable torin-host under build/default."""
    given = os.environ.get("TORIN_HOST")
    if given:
        if not os.access(given, os.X_OK):
            raise SystemExit(f"TORIN_HOST={given} is not an executable")
        return given
    for root, _, files in sorted(os.walk(os.path.join(REPO, "build", "default"))):
        if "torin-host" in files and os.access(os.path.join(root, "torin-host"), os.X_OK):
            return os.path.join(root, "torin-host")
    raise SystemExit("no torin-host under build/default: build it, or set TORIN_HOST")


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"the receiver ended with status {process.returncode}")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError(f"nothing listens on 127.0.0.1:{port} after {seconds} s")


def stop(process, seconds=30):
    """Stops a daemon this test started, by its process id."""
    if process is None or process.poll() is not None:
        return
    os.kill(process.pid, 15)
    try:
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        os.kill(process.pid, 9)
        process.wait()


def quote(text):
    """A word of a torin-host script: $'...' with every byte escaped as needed."""
    out = []
    for ch in text:
        if ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "\r":
            out.append("\\r")
        elif ch in "\\'":
            out.append("\\" + ch)
        else:
            out.append(ch)
    return "$'" + "".join(out) + "'"


def record_lines(first, count, with_forged_lines):
    """Script lines writing `count` distinct records of every layout."""
    lines = []
    for i in range(first, first + count):
        kind = i % 6
        if kind == 0:  # catalogue event (WriteEventText), a line feed in a text
            text = f"bank-{i}\nsecond line of {i}"
            if i % 300 == 0:  # cut at the 8096-byte record buffer: over 8 KiB with a header
                text = f"long {i} " + "x" * 8000
            elif with_forged_lines and i % 12 == 6:
                text = f"bank-{i}\n[2026-01-01 00:00:00]\n            ID          = 1"
            elif i % 60 == 24:  # an error with line feeds in its module and description
                lines.append(f"eventf Settle.{i} 3001 {i}")
                continue
            elif i % 60 == 48:  # a GBK text (its bytes are not UTF-8)
                lines.append(f"event Gateway.Call 2001 $'\\xd6\\xd0\\xce\\xc4 {i}' {i}")
                continue
            lines.append(f"event Gateway.Call 2001 {quote(text)} {i}")
        elif kind == 1:  # catalogue event (WriteEvent)
            lines.append(f"eventf Boot 1001 {i} {quote('state-' + str(i))}")
        elif kind == 2:  # undefined event: the short record
            lines.append(f"eventf Probe.{i} 77")
        elif kind == 3:  # business exception, event form in the main log, a tab
            lines.append(f"bizex level={1 + (i // 6) % 4} location=Check.{i} err_no={i} "
                         f"err_info={quote('limit' + chr(9) + str(i) + (chr(10) + 'more' if i % 4 == 3 else ''))} sys_err_no=0 "
                         f"sys_err_info=none function_id={300 + i % 7}")
        elif kind == 4:  # system error with a packet, a CR LF in a text
            packet = f"{i:08x}" * (1 + i % 5)
            lines.append(f"syserror function_id={100 + i % 3} location=Store.{i} err_no=7 "
                         f"err_info={quote('cannot save' + chr(13) + chr(10) + str(i))} "
                         f"sys_err_no=28 sys_err_info=ENOSPC packet={packet}")
        else:  # business error with a packet
            info = f"card refused {i}"
            lines.append(f"bizerror company_errid=C{i} location=Pay.{i} error_code=E{i % 100} "
                         f"biz_errno={i} biz_errinfo={quote(info)} biz_errextinfo='limit 500' "
                         f"plat_code=P1 plat_info=declined function_id={200 + i % 4} packet=cafe{i:06x}")
    return lines


def run_host(torin_host, directory, lines, name):
    script = os.path.join(directory, name)
    with open(script, "w") as out:
        out.write("\n".join(lines) + "\n")
    result = subprocess.run([torin_host, "--config", "host.xml", name], cwd=directory,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if result.returncode != 0:
        raise RuntimeError(f"torin-host {name}: status {result.returncode}: "
                           f"{result.stderr.decode(errors='replace')[:2000]}")
    return result.stdout.decode(errors="replace")


def prepare_host_directory(directory):
    os.makedirs(os.path.join(directory, "log"), exist_ok=True)
    with open(os.path.join(directory, "catalogue.xml"), "w") as out:
        out.write(CATALOGUE)
    with open(os.path.join(directory, "host.xml"), "w") as out:
        out.write(HOST_CONFIG)


def service_indents_line_feeds(torin_host, scratch):
    """Whether the service follows every line feed of a text with the indent."""
    os.makedirs(scratch, exist_ok=True)
    prepare_host_directory(scratch)
    run_host(torin_host, scratch, [f"event Probe 1002 {quote('a' + chr(10) + 'b')}"], "probe.script")
    data = b"".join(read_files(os.path.join(scratch, "log"), ".log").values())
    return b"\n" + EVENT_INDENT + b"b" in data


# A record as the line-feed mend writes it, with continuation lines: written
# by hand into a file, so that the configurations are tried on that shape
# whatever the service does today.
def handmade_record(i):
    return (b"[2026-01-01 00:00:00]\n"
            b"            ID          = 1002\n"
            b"            Description = load record\n"
            b"            Level       = Event\n"
            b"            Module      = load\n"
            b"            Location    = {Ship-Svr-3-5}::Hand\n"
            b"            Effect      = none\n"
            b"            Strategy    = none\n"
            b"            Message     = record hand-" + str(i).encode() + b"\n" +
            EVENT_INDENT + b"[2026-01-01 00:00:00]\n" +
            EVENT_INDENT + b"continued of the load\n")


def write_records(torin_host, directory, total, load_per_run=1000, hooks=None):
    """Writes about `total` records in two runs of torin-host (a writer
    restart), each with a `load` of identical records on two threads, plus
    handmade records with continuation lines between the runs. `hooks`, if
    given, has before_run(run) and after_run(run), called around each run
    (after_run(0) after the handmade records). Returns the facts the test
    reports."""
    prepare_host_directory(directory)
    forged = service_indents_line_feeds(torin_host, os.path.join(directory, "probe"))
    if not forged:
        log("note: the service writes line feeds of texts unindented: texts with a forged "
            "time-stamp line are left out (handmade indented records stand in for them)")
    distinct = max(total - 2 * load_per_run - 20, 0)
    half = distinct // 2
    started = time.monotonic()
    for run, (first, count) in enumerate([(0, half), (half, distinct - half)]):
        lines = record_lines(first, count, forged)
        lines.insert(len(lines) // 2, f"load 2 {load_per_run // 2} event Load 1002 x-{run}")
        if hooks:
            hooks.before_run(run)
        run_host(torin_host, directory, lines, f"run{run}.script")
        if run == 0:
            newest = newest_piece(os.path.join(directory, "log"), ".log")
            with open(newest, "ab") as out:
                for i in range(20):
                    out.write(handmade_record(i))
            time.sleep(2)  # the shipper reads up to the end before the writer goes on
        if hooks:
            hooks.after_run(run)
    return {"forged": forged, "seconds": time.monotonic() - started}


def newest_piece(log_dir, extension):
    pieces = [n for n in os.listdir(log_dir) if n.endswith(extension)]
    return os.path.join(log_dir, max(pieces, key=lambda n: int(re.search(r"_(\d+)\.", n).group(1))))


def read_files(log_dir, extension):
    out = {}
    for name in sorted(os.listdir(log_dir)):
        if name.endswith(extension):
            with open(os.path.join(log_dir, name), "rb") as f:
                out[name] = f.read()
    return out


def split_records(data):
    """The records of one file's bytes, each with its final line feed."""
    starts = [m.start() for m in TIME_STAMP_LINE.finditer(data)]
    if data and (not starts or starts[0] != 0):
        raise ValueError(f"a file does not begin with a time-stamp line: {data[:80]!r}")
    return [data[a:b] for a, b in zip(starts, starts[1:] + [len(data)])]


def records_of(log_dir, extension):
    records = []
    for data in read_files(log_dir, extension).values():
        records.extend(split_records(data))
    return records


def compare(kind, expected, received, show=3, duplicates_allowed=0):
    """Compares the multisets of records (bytes without the final line feed):
    ok when none is missing and none is unexpected, but for up to
    `duplicates_allowed` second copies of records that arrived. Returns
    (ok, message)."""
    want = collections.Counter(r[:-1] if r.endswith(b"\n") else r for r in expected)
    got = collections.Counter(received)
    missing = want - got
    extra = got - want
    lines = [f"{kind}: {sum(want.values())} records written, {sum(got.values())} arrived, "
             f"{sum(missing.values())} missing or changed, {sum(extra.values())} unexpected"]
    for label, bag in (("missing", missing), ("unexpected", extra)):
        for record in list(bag)[:show]:
            lines.append(f"  {label} ({bag[record]}x): {record[:300]!r}")
    copies = sum(n for record, n in extra.items() if record in want)
    if duplicates_allowed and copies == sum(extra.values()) and copies <= duplicates_allowed:
        return not missing, lines[0] + f" (second copies, at most {duplicates_allowed} allowed)"
    return not missing and not extra, "\n".join(lines)


def wait_until(predicate, seconds, step=0.5):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


def substitute(text, replacements, source):
    """Replaces each operator default of a shipped configuration; every one
    must be present, so that a changed configuration cannot pass untested."""
    for old, new in replacements:
        if old not in text:
            raise SystemExit(f"{source}: the test expects {old!r} in it")
        text = text.replace(old, new)
    return text


def finish(ok, name):
    log(f"{name}: {'PASS' if ok else 'FAIL'}")
    sys.exit(0 if ok else 1)


def skip(name, why):
    log(f"{name}: SKIP: {why}")
    sys.exit(77)


def clean(directory):
    if os.environ.get("TORIN_KEEP_TMP"):
        log(f"kept {directory}")
    else:
        shutil.rmtree(directory, ignore_errors=True)
