#!/usr/bin/env python3
"""contrib/lnav: the shipped format file installed into a temporary lnav home
with `lnav -i`; every record torin-host wrote (piece mode, rollover, a
writer restart, handmade records with indented continuation lines, texts
with line feeds in every field, a GBK text) must be one lnav message of the
right format, with its fields, levels and tags; and every lnav command of
docs/operating.md gives what it promises."""

import collections
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import torin_files as tf  # noqa: E402

NAME = "lnav"
FORMAT = os.path.join(tf.REPO, "contrib", "lnav", "torin_log.json")
DOCS = os.path.join(tf.REPO, "docs", "operating.md")
FIELD = re.compile(rb"^(?: {12}| {8}|\t{4})([A-Za-z][A-Za-z .]*?)[ \t]*= ?(.*)$")


def fields(record):
    """label -> value of a record's labelled lines, each with the
    continuation lines that follow it (the first of each label)."""
    out = {}
    last = None
    for line in record.rstrip(b"\n").split(b"\n")[1:]:
        m = FIELD.match(line)
        if m:
            last = m.group(1).decode()
            if last in out:
                last = None
            else:
                out[last] = m.group(2).decode("utf-8", "replace")
        elif last is not None:
            out[last] += "\n" + line.decode("utf-8", "replace")
    return out


def split_location(text):
    m = re.match(r"^\{([^}]*)\}::(.*)$", text)
    return (m.group(1), m.group(2)) if m else ("", text)


def expected_log_rows(records):
    rows = []
    for record in records:
        f = fields(record)
        if "Description" in f:
            app, location = split_location(f["Location"])
            rows.append((int(f["ID"]), f["Level"], f["Module"], app, location, f["Effect"]))
        else:  # undefined event: ID and Location only
            rows.append((int(f["ID"]), "", "", "", f["Location"], ""))
    return rows


def expected_bizx_rows(records):
    rows = []
    for record in records:
        f = fields(record)
        app, location = split_location(f["Location"])
        rows.append((f["level"], int(f["Error no"]), f["Error info"], int(f["System errno"]), app, location,
                     int(f["Function ID"])))
    return rows


def expected_biz_rows(records):
    rows = []
    for record in records:
        f = fields(record)
        app, location = split_location(f["Location"])
        rows.append((int(f.get("Error no.", 0)), int(f.get("Biz errno", 0)), f.get("Error Code", ""), app,
                     location, int(f["Function ID"]), f["File Name"], int(f["Packet Location"]),
                     int(f["Packet Length"])))
    return rows


class Lnav:
    def __init__(self, home):
        self.binary = shutil.which("lnav")
        if not self.binary:
            tf.skip(NAME, "lnav is not installed (package lnav)")
        os.makedirs(home)  # lnav works in the current directory when HOME does not exist
        self.env = dict(os.environ, HOME=home)
        self.env.pop("XDG_CONFIG_HOME", None)
        result = subprocess.run([self.binary, "-i", FORMAT], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=60)
        if result.returncode != 0:
            raise RuntimeError(f"lnav -i: {result.stdout.decode(errors='replace')}")

    def query(self, sql, files):
        """The rows of one query, each file in an lnav of its own: lnav 0.11
        takes files whose first lines are equal (pieces begun in the same
        second) for one file and shows only one of them."""
        rows = []
        for name in files:
            rows.extend(self.query_one(sql, name))
        return rows

    def query_one(self, sql, name):
        result = subprocess.run([self.binary, "-n", "-q", "-c", ";" + sql, "-c", ":write-json-to -", name],
                                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        if result.returncode != 0 or not result.stdout.strip():
            raise RuntimeError(f"lnav {sql!r}: status {result.returncode}: {result.stderr.decode(errors='replace')}")
        return json.loads(result.stdout.decode("utf-8", "replace"))

    def shell(self, command, cwd):
        """A command line of the docs, run by the shell with this lnav."""
        result = subprocess.run(["bash", "-c", command], cwd=cwd, env=dict(self.env, PATH=os.path.dirname(
            self.binary) + os.pathsep + self.env.get("PATH", "")), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            timeout=300)
        if result.returncode != 0:
            raise RuntimeError(f"{command}: status {result.returncode}: {result.stderr.decode(errors='replace')}")
        return result.stdout


def check(label, want, got):
    same = collections.Counter(want) == collections.Counter(got)
    tf.log(f"{NAME}: {label}: {len(want)} expected, {len(got)} from lnav{'' if same else ', DIFFERENT'}")
    if not same:
        for row in list((collections.Counter(want) - collections.Counter(got)).elements())[:3]:
            tf.log(f"  missing: {row}")
        for row in list((collections.Counter(got) - collections.Counter(want)).elements())[:3]:
            tf.log(f"  unexpected: {row}")
    return same


def doc_commands():
    """The command lines of the lnav block of docs/operating.md."""
    with open(DOCS) as f:
        text = f.read()
    block = text[text.index("## Viewing: lnav"):]
    block = block[block.index("```sh\n") + 6:]
    block = block[:block.index("```")]
    return [line.split("  #")[0].strip() for line in block.splitlines() if line.strip()]


def csv_rows(output):
    import csv
    import io
    return list(csv.reader(io.StringIO(output.decode("utf-8", "replace"))))


def time_stamp_lines(output):
    return len(tf.TIME_STAMP_LINE.findall(output))


def check_doc_commands(lnav, host_dir, files):
    """Runs every command of the docs on the first file of each kind (the
    viewing ones with -n, so that lnav prints its view and ends) and checks
    what it gives. False when one fails or is not known here."""
    log_dir = os.path.join(host_dir, "log")
    chosen = {ext: os.path.basename(files[ext][0]) for ext in files}
    records = {ext: tf.split_records(open(files[ext][0], "rb").read()) for ext in files}
    ok = True
    for command in doc_commands():
        line = command
        for ext in (".bizx", ".biz", ".log"):
            line = line.replace("log/App-Svr-1-7_3" + ext, "log/" + chosen[ext])
        if line.startswith("lnav -i "):
            result, want = lnav.shell(line, tf.REPO), None
            got = want
        elif line.startswith("lnav log/"):
            got = time_stamp_lines(lnav.shell("lnav -n" + line[4:], host_dir))
            want = len(records[".log"])
        elif ":filter-expr :log_tags" in line:
            got = time_stamp_lines(lnav.shell("lnav -n" + line[4:], host_dir))
            want = sum(1 for r in records[".log"] if fields(r).get("Level") == "Error")
        elif "FROM torin_log WHERE id = 3001" in line:
            rows = csv_rows(lnav.shell(line, host_dir))[1:]
            got = sorted((r[1], r[2].startswith("batch")) for r in rows)
            want = sorted((split_location(fields(r)["Location"])[1], True) for r in records[".log"]
                          if fields(r).get("ID") == "3001")
        elif "FROM torin_biz GROUP BY function_id" in line:
            got = {int(r[0]): int(r[1]) for r in csv_rows(lnav.shell(line, host_dir))[1:]}
            want = dict(collections.Counter(int(fields(r)["Function ID"]) for r in records[".biz"]))
        elif "FROM torin_bizx WHERE err_no = 303" in line:
            got = [tuple(r) for r in csv_rows(lnav.shell(line, host_dir))[1:]]
            want = [(row[0], row[5], row[2]) for row in expected_bizx_rows(records[".bizx"]) if row[1] == 303]
        elif line.startswith("for f in log/*.biz;"):
            got = sum(int(r[0]) for r in csv_rows(lnav.shell(line, host_dir)) if r and r[0].isdigit())
            want = len(tf.records_of(log_dir, ".biz"))
        else:
            tf.log(f"{NAME}: the docs give a command this test does not know: {command}")
            ok = False
            continue
        same = got == want and (want is None or want)
        tf.log(f"{NAME}: docs: {command[:90]}: {'as promised' if same else f'GOT {got!r}, WANTED {want!r}'}")
        ok = ok and bool(same or want is None)
    return ok


def check_gbk(lnav, directory):
    """A GBK text keeps every field; a 0xFE byte (a GBK lead byte) in a
    field loses them in lnav 0.11, as the docs say."""
    os.makedirs(directory)
    ok = True
    for name, text, whole in (("gbk.log", b"\xd6\xd0\xce\xc4\xb6\xa9\xb5\xa5", True),
                              ("lead-fe.log", b"\xb6\xa9\xfe\xa5", False)):
        record = (b"[2026-01-01 00:00:00]\n            ID          = 2001\n            Description = slow\n"
                  b"            Level       = Warning\n            Module      = " + text + b"\n"
                  b"            Location    = {Ship-Svr-3-5}::GBK\n            Effect      = none\n"
                  b"            Strategy    = none\n            Message     = " + text + b"\n")
        path = os.path.join(directory, name)
        with open(path, "wb") as out:
            out.write(record * 3)
        rows = lnav.query_one("SELECT id, location FROM torin_log", path)
        kept = [(r["id"], r["location"]) for r in rows] == [(2001, "GBK")] * 3
        tf.log(f"{NAME}: {name}: {len(rows)} messages, fields {'kept' if kept else 'lost'}")
        ok = ok and len(rows) == 3 and kept == whole
    return ok


def main():
    torin_host = tf.find_torin_host()
    total = int(os.environ.get("CONTRIB_LNAV_RECORDS", "20000"))
    tmp = tempfile.mkdtemp(prefix="torin-contrib-lnav-")
    ok = False
    try:
        lnav = Lnav(os.path.join(tmp, "home"))
        host_dir = os.path.join(tmp, "host")
        log_dir = os.path.join(host_dir, "log")
        tf.write_records(torin_host, host_dir, total)
        kinds = (".log", ".biz", ".bizx")
        files = {ext: [os.path.join(log_dir, n) for n in sorted(tf.read_files(log_dir, ext))] for ext in kinds}
        log_records = tf.records_of(log_dir, ".log")
        biz_records = tf.records_of(log_dir, ".biz")
        bizx_records = tf.records_of(log_dir, ".bizx")

        formats = lnav.query("SELECT filepath, format FROM lnav_file", sum(files.values(), []))
        ok = all(row["format"] == "torin_" + row["filepath"].rsplit(".", 1)[1]
                 for row in formats)
        tf.log(f"{NAME}: {len(formats)} files, formats {sorted(set(r['format'] or '-' for r in formats))}")

        rows = lnav.query("SELECT id, level, module, app, location, effect, log_tags, log_body FROM torin_log",
                          files[".log"])
        got = [(r["id"], r["level"], r["module"], r["app"], r["location"], r["effect"]) for r in rows]
        ok = check(".log records with their fields", expected_log_rows(log_records), got) and ok
        multi = sum(1 for r in rows if r["module"] and "\n" in r["module"])
        tf.log(f"{NAME}: {multi} .log records with a line feed in the module, each with its fields")
        ok = ok and multi > 0
        tags = collections.Counter(t for r in rows for t in (r["log_tags"] or []))
        levels = collections.Counter(r["level"] for r in rows)
        want_tags = {f"#torin-{level.lower()}": levels[level] for level in ("Warning", "Error", "Crushed")}
        same_tags = all(tags[t] == n for t, n in want_tags.items()) and sum(tags.values()) == sum(want_tags.values())
        tf.log(f"{NAME}: level tags {dict(tags)}, levels written {dict(levels)}")
        ok = ok and same_tags
        # Handmade records hold an indented line that reads like a time
        # stamp: each must stay one message, its body holding that line.
        hand = [r for r in rows if r["location"] == "Hand"]
        ok = ok and len(hand) == 20 and all("\n" + " " * 26 + "[2026-01-01 00:00:00]" in r["log_body"] for r in hand)
        tf.log(f"{NAME}: {len(hand)} handmade records with an indented time-stamp line, each one message")

        rows = lnav.query("SELECT err_no, biz_errno, error_code, app, location, function_id, file_name, "
                          "packet_location, packet_length, log_level, log_tags FROM torin_biz", files[".biz"])
        got = [(r["err_no"], r["biz_errno"], r["error_code"], r["app"], r["location"], r["function_id"],
                r["file_name"], r["packet_location"], r["packet_length"]) for r in rows]
        ok = check(".biz records with their fields", expected_biz_rows(biz_records), got) and ok
        kinds_seen = collections.Counter((r["log_level"], tuple(r["log_tags"] or [])) for r in rows)
        want_kinds = collections.Counter(("error", ("#system-error",) if b"Error no." in rec else ("#business-error",))
                                         for rec in biz_records)
        tf.log(f"{NAME}: .biz levels and tags {dict(kinds_seen)}")
        ok = ok and kinds_seen == want_kinds

        rows = lnav.query("SELECT level, err_no, err_info, sys_errno, app, location, function_id, log_tags "
                          "FROM torin_bizx", files[".bizx"])
        got = [(r["level"], r["err_no"], r["err_info"], r["sys_errno"], r["app"], r["location"], r["function_id"])
               for r in rows]
        ok = check(".bizx records with their fields", expected_bizx_rows(bizx_records), got) and ok
        tags = collections.Counter(t for r in rows for t in (r["log_tags"] or []))
        levels = collections.Counter(r["level"] for r in rows)
        tf.log(f"{NAME}: .bizx level tags {dict(tags)}, levels written {dict(levels)}")
        ok = ok and all(tags[f"#torin-{lv.lower()}"] == levels[lv] for lv in ("Warning", "Error", "Crushed"))

        ok = check_doc_commands(lnav, host_dir, files) and ok
        ok = check_gbk(lnav, os.path.join(tmp, "gbk")) and ok
    except (RuntimeError, ValueError, OSError, KeyError, subprocess.TimeoutExpired) as error:
        tf.log(f"{NAME}: {error!r}")
        ok = False
    tf.clean(tmp)
    tf.finish(ok, NAME)


if __name__ == "__main__":
    main()
