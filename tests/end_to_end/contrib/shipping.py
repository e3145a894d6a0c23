"""The run both shipper tests share: a receiver and a sender started by the
test, records written by torin-host while they run, and every record
compared with the messages the receiver got."""

import os
import subprocess
import tempfile
import time

import frames
import torin_files as tf


class Shipper:
    """What one shipper test supplies: `configure(tmp, port, log_dir)` writes
    both configurations and returns (receiver_dir, sender_dir);
    `start(directory)` starts the daemon of a directory in the foreground;
    `frames_path(receiver_dir)` is the receiver's file of messages."""

    name = ""

    def configure(self, tmp, port, log_dir):
        raise NotImplementedError

    def start(self, directory):
        raise NotImplementedError

    def frames_path(self, receiver_dir):
        return os.path.join(receiver_dir, "frames")


def write_contrib(contrib_dir, directory, contrib_name, replacements):
    """Makes directory/work and writes contrib_dir/contrib_name into
    directory with its placeholders replaced."""
    os.makedirs(os.path.join(directory, "work"), exist_ok=True)
    with open(os.path.join(contrib_dir, contrib_name)) as f:
        text = tf.substitute(f.read(), replacements, contrib_name)
    with open(os.path.join(directory, contrib_name), "w") as out:
        out.write(text)


def tail(path, lines=20):
    if not os.path.exists(path):
        return ""
    with open(path, "rb") as f:
        return b"".join(f.readlines()[-lines:]).decode(errors="replace")


def popen(argv, directory, env=None):
    """Starts a daemon in the foreground, its output into directory/stderr."""
    output = open(os.path.join(directory, "stderr"), "wb")
    return subprocess.Popen(argv, stdout=output, stderr=subprocess.STDOUT, cwd=directory, env=env)


def stored_records(store):
    count = 0
    for root, _, names in os.walk(store):
        for name in names:
            with open(os.path.join(root, name), "rb") as f:
                count += len(tf.split_records(f.read()))
    return count


def run(shipper):
    name = shipper.name
    torin_host = tf.find_torin_host()
    total = int(os.environ.get("CONTRIB_RECORDS", "50000"))
    tmp = tempfile.mkdtemp(prefix=f"torin-contrib-{name}-")
    host_dir = os.path.join(tmp, "host")
    log_dir = os.path.join(host_dir, "log")
    os.makedirs(log_dir)
    port = tf.free_port()
    receiver_dir, sender_dir = shipper.configure(tmp, port, log_dir)
    frames_path = shipper.frames_path(receiver_dir)
    receiver = sender = None
    ok = False
    try:
        receiver = shipper.start(receiver_dir)
        tf.wait_for_port(port, receiver)
        sender = shipper.start(sender_dir)
        time.sleep(1)
        if sender.poll() is not None:
            raise RuntimeError(f"the sender ended with status {sender.returncode}")
        started = time.monotonic()
        facts = tf.write_records(torin_host, host_dir, total)
        expected = {ext: tf.records_of(log_dir, ext) for ext in (".log", ".biz")}
        want = sum(len(v) for v in expected.values())
        tf.log(f"{name}: torin-host wrote {want} records ({len(expected['.log'])} in .log, "
               f"{len(expected['.biz'])} in .biz, the longest {max(map(len, sum(expected.values(), [])))} bytes) "
               f"in {facts['seconds']:.1f} s, {len(os.listdir(log_dir))} files")
        tf.wait_until(lambda: frames.count_frames(frames_path) >= want, 240)
        arrived = time.monotonic() - started
        time.sleep(3)  # anything more (a duplicate) would come now
        got = frames.read_frames(frames_path)
        ok = True
        for ext in (".log", ".biz"):
            same, message = tf.compare(ext, expected[ext], got[ext])
            tf.log(f"{name}: {message}")
            ok = ok and same
        if got["other"]:
            tf.log(f"{name}: {len(got['other'])} other messages, the first: {got['other'][0][:200]!r}")
            ok = False
        stored = stored_records(os.path.join(receiver_dir, "store"))
        tf.log(f"{name}: {frames.count_frames(frames_path)} messages arrived {arrived:.1f} s after "
               f"the first write; the receiver's store holds {stored} records")
        ok = ok and stored == want
    except (RuntimeError, ValueError, OSError, subprocess.TimeoutExpired) as error:
        tf.log(f"{name}: {error}")
    finally:
        tf.stop(sender)
        tf.stop(receiver)
    if not ok:
        for d in (sender_dir, receiver_dir):
            for what in ("internal.log", "stderr"):
                tf.log(f"--- {d}/{what} (end)\n{tail(os.path.join(d, what))}")
    tf.clean(tmp)
    tf.finish(ok, name)
