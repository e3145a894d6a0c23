#!/usr/bin/env python3
"""The fleet path with the real programs, all started here in the foreground
on the loopback and stopped by their process ids: two hosts, each with
torin-host writing records of every kind (its own application name) and
syslog-ng with contrib/syslog-ng/fleet-sender.conf and its own certificate;
the central syslog-ng with fleet-receiver.conf; ClickHouse servers with the
schema of contrib/clickhouse/.

1. One ClickHouse server, restarted while records are on their way, and
   one sender restarted (it sends its files again): per host, the counts per kind and function id in SQL equal torin-log's
   stats and count on that host's files, no record lost, none twice after
   FINAL, the packets equal those GetLogByIndex answers, and a text that is
   neither UTF-8 nor GBK arrives as its bytes.
2. The same through the Distributed table over two servers (two shards),
   the senders started anew (they send their files again from the start).

Prints what the receiver and the store took (records a second, bytes a
record stored). Status 0 passed, 1 failed."""

import base64
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "contrib"))
import clickhouse  # noqa: E402
import shipping  # noqa: E402
import syslog_ng_test  # noqa: E402
import test_ca  # noqa: E402
import torin_files as tf  # noqa: E402

CLICKHOUSE = os.path.join(tf.REPO, "contrib", "clickhouse")
HOSTS = {"host-a": "Alpha", "host-b": "Beta"}
# The kinds whose records carry a function id.
FUNCTION_KINDS = ("sys_error", "biz_error", "biz_exception", "biz_exception_event")
# A system error whose text is GBK ("中文"), and one whose text is neither
# UTF-8 nor GBK (0xff starts no GBK character).
SPECIAL_LINES = [
    "syserror function_id=100 location=Gbk err_no=1 err_info=$'\\xd6\\xd0\\xce\\xc4' "
    "sys_err_no=2 sys_err_info=E packet=0102",
    "syserror function_id=101 location=Bytes err_no=1 err_info=$'\\xff\\xfe raw' "
    "sys_err_no=2 sys_err_info=E packet=00ff",
]


def find_torin_log(torin_host):
    given = os.environ.get("TORIN_LOG")
    candidate = given or os.path.join(os.path.dirname(os.path.dirname(torin_host)), "torin-log",
                                      "torin-log")
    if not os.access(candidate, os.X_OK):
        raise SystemExit(f"no torin-log at {candidate}: build it, or set TORIN_LOG")
    return candidate


class Fleet:
    def __init__(self, tmp):
        self.tmp = tmp
        self.torin_host = tf.find_torin_host()
        self.torin_log = find_torin_log(self.torin_host)
        self.syslog_ng = syslog_ng_test.SyslogNg()
        self.ca = test_ca.make(os.path.join(tmp, "ca"), list(HOSTS))
        self.port = tf.free_port()
        self.daemons = []
        self.host_dirs = {}
        for host, app in HOSTS.items():
            directory = os.path.join(tmp, host)
            tf.prepare_host_directory(directory)
            with open(os.path.join(directory, "host.xml"), "w") as out:
                out.write(tf.HOST_CONFIG.replace('AppName="Ship"', f'AppName="{app}"'))
            self.host_dirs[host] = directory

    def start_daemon(self, directory, contrib_name, replacements):
        self.syslog_ng.write(directory, "", contrib_name, replacements)
        process = self.syslog_ng.start(directory)
        self.daemons.append((directory, process))
        return process

    def start_receiver(self, name, http_port, table):
        directory = os.path.join(self.tmp, name)
        process = self.start_daemon(directory, "fleet-receiver.conf", [
            ('ip("0.0.0.0")', 'ip("127.0.0.1")'),
            ("port(6514)", f"port({self.port})"),
            ("/etc/syslog-ng/torin/", self.ca + "/"),
            ("http://127.0.0.1:8123/", f"http://127.0.0.1:{http_port}/"),
            ("INSERT%20INTO%20torin.records%20", f"INSERT%20INTO%20{table}%20"),
            ('dir("/var/lib/syslog-ng")', f'dir("{directory}/work")'),
        ])
        tf.wait_for_port(self.port, process)
        return process

    def start_sender(self, host, name):
        directory = os.path.join(self.tmp, f"{name}-{host}")
        return self.start_daemon(directory, "fleet-sender.conf", [
            ("/usr/bin/torin-log", self.torin_log),
            ("/srv/torin/log", os.path.join(self.host_dirs[host], "log")),
            ('"central.example.net"', '"127.0.0.1"'),
            ("port(6514)", f"port({self.port})"),
            ("/etc/syslog-ng/torin/host.", f"{self.ca}/{host}."),
            ("/etc/syslog-ng/torin/", self.ca + "/"),
            ('dir("/var/lib/syslog-ng")', f'dir("{directory}/work")'),
        ])

    def stop_daemons(self):
        for _, process in reversed(self.daemons):
            tf.stop(process)
        self.daemons = []

    def host_script(self, host, lines, name):
        """Starts torin-host on `lines` in the host's directory."""
        directory = self.host_dirs[host]
        with open(os.path.join(directory, name), "w") as out:
            out.write("\n".join(lines) + "\n")
        return subprocess.Popen([self.torin_host, "--config", "host.xml", name], cwd=directory,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def expected(self, host):
        """What torin-log stats and count say of the host's files."""
        log_dir = os.path.join(self.host_dirs[host], "log")
        stats = json.loads(subprocess.run([self.torin_log, "stats", "--json", log_dir], check=True,
                                          stdout=subprocess.PIPE).stdout)
        sys_errors = {}
        for function_id in stats["function_ids"]:
            answer = subprocess.run([self.torin_log, "count", "--json", "--fun", function_id,
                                     log_dir], stdout=subprocess.PIPE)
            sys_errors[int(function_id)] = json.loads(answer.stdout)["count"]
        return stats, sys_errors


def written_lines(first, count):
    lines = tf.record_lines(first, count, False)
    lines[len(lines) // 2:len(lines) // 2] = SPECIAL_LINES
    return lines


def finish_host_runs(runs):
    for host, run in runs.items():
        out, err = run.communicate(timeout=300)
        if run.returncode != 0:
            raise RuntimeError(f"torin-host on {host}: status {run.returncode}: {err[:500]!r}")
        yield host, out.decode(errors="replace")


def get_log_by_index(fleet, host, function_id):
    """The packets GetLogByIndex answers for `function_id`, index 0 on, as
    torin-host prints them (hex)."""
    run = fleet.host_script(host, [f"request GetLogCount fun={function_id} business_error=0 "
                                   "system_error=0"], "count.script")
    out = dict(finish_host_runs({host: run}))[host].splitlines()
    count = int(out[out.index(next(l for l in out if l.startswith("count("))) + 1].split(" | ")[0])
    lines = [f"request GetLogByIndex fun={function_id} business_error=0 system_error=0 index={i}"
             for i in range(count)]
    out = dict(finish_host_runs({host: fleet.host_script(host, lines, "index.script")}))[host]
    packets = [line.rsplit(" | ", 1)[-1] for line in out.splitlines()
               if line.startswith("[") and " | " in line]
    if len(packets) != count:
        raise RuntimeError(f"{host}: GetLogCount {count}, {len(packets)} GetLogByIndex answers")
    return packets


def check_store(fleet, server, table, phase):
    """Compares the store with each host's files; returns whether all agree."""
    ok = True
    hosts = sorted(r[0] for r in server.rows(f"SELECT DISTINCT host FROM {table}"))
    if hosts != sorted(HOSTS):
        tf.log(f"{phase}: hosts in the store {hosts}, want {sorted(HOSTS)}")
        ok = False
    for host in HOSTS:
        stats, sys_errors = fleet.expected(host)
        where = f"FROM {table} FINAL WHERE host = '{host}'"
        kinds = {k: int(n) for k, n in server.rows(f"SELECT kind, count() {where} GROUP BY kind")}
        functions = {f: int(n) for f, n in server.rows(
            f"SELECT toString(function_id), count() {where} AND kind IN {FUNCTION_KINDS} "
            "GROUP BY function_id")}
        errors = {int(f): int(n) for f, n in server.rows(
            f"SELECT function_id, count() {where} AND kind = 'sys_error' GROUP BY function_id")}
        total, distinct = map(int, server.rows(
            f"SELECT count(), uniqExact(file, offset) {where}")[0])
        raw = int(server.rows(f"SELECT count() FROM {table} WHERE host = '{host}'")[0][0])
        # Every record's time stamp reads, whatever its kind.
        untimed = int(server.rows(f"SELECT count() {where} AND time = 0")[0][0])
        if untimed:
            tf.log(f"{phase}: {host}: {untimed} records stored without their time")
            ok = False
        for what, got, want in (("kinds", kinds, stats["kinds"]),
                                ("function ids", functions, stats["function_ids"]),
                                ("system errors per function id", errors,
                                 {f: n for f, n in sys_errors.items() if n}),
                                ("records", total, stats["records"])):
            if got != want:
                tf.log(f"{phase}: {host}: {what} in the store {got}, torin-log says {want}")
                ok = False
        tf.log(f"{phase}: {host}: {total} records stored ({stats['records']} in the files), "
               f"{total - distinct} twice after FINAL, {raw - total} copies not yet merged away")
        ok = ok and distinct == total

        newest = os.path.basename(tf.newest_piece(os.path.join(fleet.host_dirs[host], "log"), ".biz"))
        compared = 0
        for function_id in sorted(f for f, n in sys_errors.items() if n):
            want = get_log_by_index(fleet, host, function_id)
            got = [base64.b64decode(p).hex() for (p,) in server.rows(
                f"SELECT packet {where} AND kind = 'sys_error' AND function_id = {function_id} "
                f"AND (file = '{newest}' OR file LIKE '%/{newest}') ORDER BY offset")]
            compared += len(want)
            if got != want:
                tf.log(f"{phase}: {host}: function {function_id}: {len(want)} packets from "
                       f"GetLogByIndex, {len(got)} from SQL, first differing: "
                       f"{next(((a, b) for a, b in zip(want, got) if a != b), None)}")
                ok = False
        tf.log(f"{phase}: {host}: {compared} packets equal those of GetLogByIndex")
        ok = ok and compared > 0

        raw_records = server.rows(f"SELECT file, offset, record_base64 {where} AND record_base64 != ''")
        gbk = server.rows(f"SELECT biz_errinfo {where} AND location LIKE '%::Gbk'")
        if len(raw_records) != 2 or gbk != [["中文"], ["中文"]]:
            tf.log(f"{phase}: {host}: {len(raw_records)} records kept as bytes (want 2), the GBK "
                   f"texts arrived as {gbk}")
            ok = False
        for name, offset, encoded in raw_records:
            data = base64.b64decode(encoded)
            with open(os.path.join(fleet.host_dirs[host], "log", name), "rb") as f:
                f.seek(int(offset))
                if f.read(len(data)) != data or b"\xff\xfe raw" not in data:
                    tf.log(f"{phase}: {host}: the bytes of {name}:{offset} differ from the file's")
                    ok = False
    return ok


def wait_for_store(fleet, server, table, seconds):
    want = sum(fleet.expected(host)[0]["records"] for host in HOSTS)

    def arrived():
        try:
            return int(server.query(f"SELECT count() FROM {table} FINAL")) >= want
        except RuntimeError:
            return False
    return tf.wait_until(arrived, seconds), want


def sizing(server, table):
    server.query(f"OPTIMIZE TABLE {table} FINAL")
    return map(int, server.rows(
        "SELECT sum(rows), sum(data_compressed_bytes), sum(data_uncompressed_bytes) "
        f"FROM system.parts WHERE active AND database = 'torin' AND table = '{table.split('.')[1]}'")[0])


def one_server(fleet, per_host):
    """Phase 1: one ClickHouse server, restarted while records are sent."""
    directory = os.path.join(fleet.tmp, "clickhouse")
    server = clickhouse.Server(directory, tf.free_port(), tf.free_port(), tf.free_port())
    fleet.servers.append(server)
    server.start()
    server.run_file(os.path.join(CLICKHOUSE, "records.sql"))
    fleet.start_receiver("receiver", server.http_port, "torin.records_local")
    for host in HOSTS:
        fleet.start_sender(host, "sender")
    half = per_host // 2
    started = time.monotonic()
    list(finish_host_runs({h: fleet.host_script(h, written_lines(0, half), "run0.script")
                           for h in HOSTS}))
    tf.wait_until(lambda: int(server.query("SELECT count() FROM torin.records_local")) > 0, 60)
    runs = {h: fleet.host_script(h, written_lines(half, per_host - half), "run1.script")
            for h in HOSTS}
    time.sleep(0.3)
    server.stop()
    tf.log("phase 1: ClickHouse stopped while the second half is written")
    list(finish_host_runs(runs))
    time.sleep(3)
    server.start()
    tf.log("phase 1: ClickHouse started again")
    arrived, want = wait_for_store(fleet, server, "torin.records_local", 240)
    took = time.monotonic() - started
    if not arrived:
        tf.log(f"phase 1: the store does not reach the {want} records of the files")
    # The sender of one host restarted: follow reads its files from the
    # start again and every record arrives a second time.
    # A merge keeps the copy inserted last, so once every record of the
    # host has a copy received after the restart, all copies are in.
    directory, process = next(d for d in fleet.daemons if d[0].endswith("sender-host-a"))
    tf.stop(process)
    fleet.daemons.remove((directory, process))
    restarted = server.query("SELECT toUInt32(now())").strip()
    time.sleep(1.1)
    fleet.start_sender("host-a", "sender")
    copies = ("SELECT count() FROM torin.records_local FINAL WHERE host = 'host-a' "
              f"AND received > toDateTime({restarted})")
    records_a = fleet.expected("host-a")[0]["records"]
    if not tf.wait_until(lambda: int(server.query(copies)) >= records_a, 120):
        tf.log("phase 1: the restarted sender did not send its files again")
        arrived = False
    time.sleep(3)  # a copy still on its way would come now
    ok = check_store(fleet, server, "torin.records_local", "phase 1") and arrived
    rows, stored, uncompressed = sizing(server, "torin.records_local")
    files = sum(os.path.getsize(os.path.join(d, "log", n)) for d in fleet.host_dirs.values()
                for n in os.listdir(os.path.join(d, "log")))
    tf.log(f"phase 1: {rows} rows take {stored} bytes compressed ({stored / max(rows, 1):.0f} a "
           f"record, {uncompressed / max(rows, 1):.0f} uncompressed; the files "
           f"{files / max(rows, 1):.0f}); {want} records in {took:.1f} s with a 3 s outage")
    fleet.stop_daemons()
    server.stop()
    return ok


def two_shards(fleet):
    """Phase 2: the Distributed table over two servers; the senders start
    anew and send their files from the start."""
    ports = [(tf.free_port(), tf.free_port(), tf.free_port()) for _ in range(2)]
    with open(os.path.join(CLICKHOUSE, "remote_servers.xml")) as f:
        cluster = f.read()
    for n, (_, tcp, _) in enumerate(ports, 1):
        old = f"<host>store-{n}.example.net</host>\n          <port>9000</port>"
        if old not in cluster:
            raise SystemExit(f"remote_servers.xml: the test expects {old!r} in it")
        cluster = cluster.replace(old, f"<host>127.0.0.1</host>\n          <port>{tcp}</port>")
    servers = []
    for n, (http, tcp, interserver) in enumerate(ports, 1):
        server = clickhouse.Server(os.path.join(fleet.tmp, f"shard-{n}"), http, tcp, interserver,
                                   {"remote_servers.xml": cluster})
        fleet.servers.append(server)
        server.start()
        server.run_file(os.path.join(CLICKHOUSE, "records.sql"))
        server.run_file(os.path.join(CLICKHOUSE, "records_distributed.sql"))
        servers.append(server)
    fleet.start_receiver("receiver-2", servers[0].http_port, "torin.records")
    started = time.monotonic()
    for host in HOSTS:
        fleet.start_sender(host, "sender-2")
    arrived, want = wait_for_store(fleet, servers[0], "torin.records", 240)
    took = time.monotonic() - started
    if not arrived:
        tf.log(f"phase 2: the store does not reach the {want} records of the files")
    time.sleep(3)
    ok = check_store(fleet, servers[0], "torin.records", "phase 2") and arrived
    shards = [int(s.query("SELECT count() FROM torin.records_local FINAL")) for s in servers]
    tf.log(f"phase 2: the shards hold {shards} records; {want} records sent again from the start "
           f"reached the store in {took:.1f} s ({want / took:.0f} records a second through one "
           "receiver)")
    ok = ok and all(shards) and sum(shards) == want
    fleet.stop_daemons()
    for server in servers:
        server.stop()
    return ok


def main():
    per_host = int(os.environ.get("FLEET_RECORDS", "4000"))
    tmp = tempfile.mkdtemp(prefix="torin-fleet-")
    fleet = Fleet(tmp)
    fleet.servers = []
    ok = False
    try:
        ok = one_server(fleet, per_host)
        ok = two_shards(fleet) and ok
    except (RuntimeError, ValueError, OSError, subprocess.SubprocessError) as error:
        tf.log(f"fleet: {error}")
    finally:
        fleet.stop_daemons()
        for server in fleet.servers:
            server.stop()
    if not ok:
        for directory in sorted(os.listdir(tmp)):
            for what in ("internal.log", "stderr"):
                path = os.path.join(tmp, directory, what)
                if os.path.exists(path):
                    tf.log(f"--- {directory}/{what} (end)\n{shipping.tail(path)}")
    tf.clean(tmp)
    tf.finish(ok, "fleet")


if __name__ == "__main__":
    main()
