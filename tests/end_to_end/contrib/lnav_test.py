#!/usr/bin/env python3
"""contrib/lnav: the shipped format file installed into a temporary lnav home
with `lnav -i`; every record torin-host wrote (piece mode, rollover, a
writer restart, handmade records with indented continuation lines) must be
one lnav message of the right format, with its fields, levels and tags."""

import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import torin_files as tf  # noqa: E402

NAME = "lnav"
FORMAT = os.path.join(tf.REPO, "contrib", "lnav", "torin_log.json")
FIELD = re.compile(rb"^(?: {12}| {8}|\t{4})([A-Za-z][A-Za-z .]*?)[ \t]*= ?(.*)$")


def fields(record):
    """label -> value of a record's labelled lines (the first line of each)."""
    out = {}
    for line in record.split(b"\n")[1:]:
        m = FIELD.match(line)
        if m and m.group(1).decode() not in out:
            out[m.group(1).decode()] = m.group(2).decode()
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
        return json.loads(result.stdout)


def check(label, want, got):
    same = collections.Counter(want) == collections.Counter(got)
    tf.log(f"{NAME}: {label}: {len(want)} expected, {len(got)} from lnav{'' if same else ', DIFFERENT'}")
    if not same:
        for row in list((collections.Counter(want) - collections.Counter(got)).elements())[:3]:
            tf.log(f"  missing: {row}")
        for row in list((collections.Counter(got) - collections.Counter(want)).elements())[:3]:
            tf.log(f"  unexpected: {row}")
    return same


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
        files = {ext: [os.path.join(log_dir, n) for n in sorted(tf.read_files(log_dir, ext))]
                 for ext in (".log", ".biz")}
        log_records = tf.records_of(log_dir, ".log")
        biz_records = tf.records_of(log_dir, ".biz")

        formats = lnav.query("SELECT filepath, format FROM lnav_file", files[".log"] + files[".biz"])
        ok = all(row["format"] == ("torin_log" if row["filepath"].endswith(".log") else "torin_biz")
                 for row in formats)
        tf.log(f"{NAME}: {len(formats)} files, formats {sorted(set(r['format'] or '-' for r in formats))}")

        rows = lnav.query("SELECT id, level, module, app, location, effect, log_tags, log_body FROM torin_log",
                          files[".log"])
        got = [(r["id"], r["level"], r["module"], r["app"], r["location"], r["effect"]) for r in rows]
        ok = check(".log records with their fields", expected_log_rows(log_records), got) and ok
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
        kinds = collections.Counter((r["log_level"], tuple(r["log_tags"] or [])) for r in rows)
        want_kinds = collections.Counter(("error", ("#system-error",) if b"Error no." in rec else ("#business-error",))
                                         for rec in biz_records)
        tf.log(f"{NAME}: .biz levels and tags {dict(kinds)}")
        ok = ok and kinds == want_kinds
    except (RuntimeError, ValueError, OSError, KeyError, subprocess.TimeoutExpired) as error:
        tf.log(f"{NAME}: {error!r}")
        ok = False
    tf.clean(tmp)
    tf.finish(ok, NAME)


if __name__ == "__main__":
    main()
