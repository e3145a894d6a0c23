#!/usr/bin/env python3
"""contrib/rsyslog: two rsyslogd started here in the foreground on the
loopback, the shipped torin-log.conf reading the files torin-host writes
(piece mode, rollover, one writer restart) and forwarding to the shipped
receiver.conf. Every record must arrive whole and exactly once."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import frames  # noqa: E402
import torin_files as tf  # noqa: E402

NAME = "rsyslog"
CONTRIB = os.path.join(tf.REPO, "contrib", "rsyslog")

FRAME_TEMPLATE = """
template(name="torin_test_frame" type="list") {
    property(name="app-name")
    constant(value=" ")
    property(name="msg" format="json")
    constant(value="\\n")
}
"""


def rsyslogd():
    found = shutil.which("rsyslogd") or ("/usr/sbin/rsyslogd" if os.access("/usr/sbin/rsyslogd", os.X_OK) else None)
    if not found:
        tf.skip(NAME, "rsyslogd is not installed (package rsyslog)")
    return found


def write_config(directory, main_lines, contrib_name, replacements):
    os.makedirs(os.path.join(directory, "work"), exist_ok=True)
    with open(os.path.join(CONTRIB, contrib_name)) as f:
        text = tf.substitute(f.read(), replacements, contrib_name)
    with open(os.path.join(directory, contrib_name), "w") as out:
        out.write(text)
    main = os.path.join(directory, "rsyslog.conf")
    with open(main, "w") as out:
        out.write(f'global(workDirectory="{directory}/work")\n')
        out.write("\n".join(main_lines) + "\n")
        out.write(f'include(file="{directory}/{contrib_name}")\n')
        # rsyslog's own messages, for a look when something fails.
        out.write(f'*.* action(type="omfile" file="{directory}/internal.log")\n')
    return main


def start(binary, directory, config):
    stderr = open(os.path.join(directory, "stderr"), "wb")
    return subprocess.Popen([binary, "-n", "-f", config, "-i", os.path.join(directory, "rsyslogd.pid")],
                            stdout=stderr, stderr=subprocess.STDOUT, cwd=directory)


def tail(path, lines=20):
    if not os.path.exists(path):
        return ""
    with open(path, "rb") as f:
        return b"".join(f.readlines()[-lines:]).decode(errors="replace")


def main():
    binary = rsyslogd()
    torin_host = tf.find_torin_host()
    total = int(os.environ.get("CONTRIB_RECORDS", "50000"))
    tmp = tempfile.mkdtemp(prefix="torin-contrib-rsyslog-")
    host_dir = os.path.join(tmp, "host")
    log_dir = os.path.join(host_dir, "log")
    os.makedirs(log_dir)
    port = tf.free_port()
    receiver_dir = os.path.join(tmp, "receiver")
    sender_dir = os.path.join(tmp, "sender")
    frames_path = os.path.join(receiver_dir, "frames")
    receiver_conf = write_config(receiver_dir, [FRAME_TEMPLATE], "receiver.conf", [
        ("/var/log/torin/", receiver_dir + "/store/"),
        ('input(type="imtcp" port="10514"', f'input(type="imtcp" address="127.0.0.1" port="{port}"'),
        ("# (further actions for the received records go here)",
         f'action(type="omfile" file="{frames_path}" template="torin_test_frame")'),
    ])
    sender_conf = write_config(sender_dir, [], "torin-log.conf", [
        ('file="/srv/torin/log/', f'file="{log_dir}/'),
        ('target="central.example.net"', 'target="127.0.0.1"'),
        ('port="10514"', f'port="{port}"'),
    ])
    receiver = sender = None
    ok = False
    try:
        receiver = start(binary, receiver_dir, receiver_conf)
        tf.wait_for_port(port, receiver)
        sender = start(binary, sender_dir, sender_conf)
        time.sleep(1)
        if sender.poll() is not None:
            raise RuntimeError(f"the sending rsyslogd ended: {tail(os.path.join(sender_dir, 'stderr'))}")
        started = time.monotonic()
        facts = tf.write_records(torin_host, host_dir, total)
        expected = {ext: tf.records_of(log_dir, ext) for ext in (".log", ".biz")}
        want = sum(len(v) for v in expected.values())
        tf.log(f"{NAME}: torin-host wrote {want} records ({len(expected['.log'])} in .log, "
               f"{len(expected['.biz'])} in .biz) in {facts['seconds']:.1f} s, "
               f"{len(os.listdir(log_dir))} files")
        # The last main-log record of each piece goes after readTimeout.
        tf.wait_until(lambda: frames.count_frames(frames_path) >= want, 240)
        time.sleep(3)  # anything more (a duplicate) would come now
        arrived = time.monotonic() - started
        got = frames.read_frames(frames_path)
        ok = True
        for ext in (".log", ".biz"):
            same, message = tf.compare(ext, expected[ext], got[ext])
            tf.log(f"{NAME}: {message}")
            ok = ok and same
        if got["other"]:
            tf.log(f"{NAME}: {len(got['other'])} other messages, the first: {got['other'][0][:200]!r}")
            ok = False
        store = os.path.join(receiver_dir, "store")
        stored = sum(len(tf.split_records(open(os.path.join(r, n), "rb").read()))
                     for r, _, names in os.walk(store) for n in names)
        tf.log(f"{NAME}: the receiver's store holds {stored} records; "
               f"{frames.count_frames(frames_path)} messages in {arrived:.1f} s from the first write")
        if stored != want:
            ok = False
    except (RuntimeError, ValueError, OSError, subprocess.TimeoutExpired) as error:
        tf.log(f"{NAME}: {error}")
    finally:
        tf.stop(sender)
        tf.stop(receiver)
    if not ok:
        for d in (sender_dir, receiver_dir):
            tf.log(f"--- {d}/internal.log (end)\n{tail(os.path.join(d, 'internal.log'))}")
            tf.log(f"--- {d}/stderr (end)\n{tail(os.path.join(d, 'stderr'))}")
    tf.clean(tmp)
    tf.finish(ok, NAME)


if __name__ == "__main__":
    main()
