"""The run both shipper tests share: a receiver and a sender started by the
test with TLS certificates from a test CA, attacks tried on the receiver,
records written by torin-host while the receiver is restarted mid-stream and
the sender is stopped across a rollover, and every record compared with the
messages the receiver got."""

import os
import subprocess
import tempfile
import threading
import time

import certificates
import frames
import peers
import torin_files as tf

# Marks the messages the attacks send: an undefined-event record whose
# Location is the marker and the attack's name.
PROBE = b"probe-"
KINDS = (".log", ".biz", ".bizx")


def probe_record(attack):
    return (b"[2026-01-01 00:00:00]\n            ID          =77\n            Location    =" + PROBE +
            attack.encode())


class Shipper:
    """What one shipper test supplies: `configure(tmp, port, log_dir, certs)`
    writes both configurations and returns (receiver_dir, sender_dir);
    `start(directory)` starts the daemon of a directory in the foreground;
    `send(port, certs, message, cert, key)` sends one message the way a
    sender of this shipper would, True when the receiver took it;
    `check_configuration(receiver_dir, sender_dir)` raises when the
    configurations do not load; `frames_path(receiver_dir)` is the
    receiver's file of messages. `acknowledged`: the receiver acknowledges
    what it holds, so that a restart of it mid-stream must lose nothing;
    `resent_at_most`: how many messages the sender may send again after
    that restart (the acknowledgement window: RELP delivers at least once)."""

    name = ""
    acknowledged = False
    resent_at_most = 0

    def configure(self, tmp, port, log_dir, certs):
        raise NotImplementedError

    def start(self, directory):
        raise NotImplementedError

    def send(self, port, certs, message, cert=None, key=None):
        raise NotImplementedError

    def check_configuration(self, receiver_dir, sender_dir):
        pass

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


def tls_paths(certs, role):
    """The replacements of the shipped certificate paths of `role`
    ("central" or "sender") by the test's."""
    return [('"/etc/torin/tls/ca.pem"', f'"{certs["ca"]}"'),
            (f'"/etc/torin/tls/{role}.pem"', f'"{certs[role + "_cert"]}"'),
            (f'"/etc/torin/tls/{role}.key"', f'"{certs[role + "_key"]}"')]


def tail(path, lines=20):
    if not os.path.exists(path):
        return ""
    with open(path, "rb") as f:
        return b"".join(f.readlines()[-lines:]).decode(errors="replace")


def popen(argv, directory, env=None):
    """Starts a daemon in the foreground, its output appended to directory/stderr."""
    output = open(os.path.join(directory, "stderr"), "ab")
    return subprocess.Popen(argv, stdout=output, stderr=subprocess.STDOUT, cwd=directory, env=env)


def stored_records(store):
    """{".log": [record...], ...}: the records of the receiver's files, by
    the kind their names end with."""
    records = {}
    for root, _, names in os.walk(store):
        for name in names:
            with open(os.path.join(root, name), "rb") as f:
                records.setdefault(os.path.splitext(name)[1], []).extend(tf.split_records(f.read()))
    return records


def escaped_paths(tmp, store):
    """Paths below tmp, outside the store, that an attack named."""
    found = []
    for root, dirs, names in os.walk(tmp):
        for name in dirs + names:
            path = os.path.join(root, name)
            if "escaped" in name and not path.startswith(store + os.sep):
                found.append(path)
    return found


class Daemons:
    """The receiver and the sender of one test, and the restarts of the run:
    the receiver stopped and started again while records stream (when the
    shipper acknowledges), the sender stopped after the first run of the
    writer, once it has sent what was written, and started again after the
    second, which rolls pieces over. (A sender stopped while its receiver is
    away can lose the batch it was sending: see docs/shipping.md.)"""

    def __init__(self, shipper, port, receiver_dir, sender_dir, log_dir):
        self.shipper, self.port, self.log_dir = shipper, port, log_dir
        self.receiver_dir, self.sender_dir = receiver_dir, sender_dir
        self.frames_path = shipper.frames_path(receiver_dir)
        self.receiver = self.sender = None
        self.restart = None
        self.notes = []
        self.files_before = set()

    def start_receiver(self):
        self.receiver = self.shipper.start(self.receiver_dir)
        tf.wait_for_port(self.port, self.receiver)

    def start_sender(self):
        self.sender = self.shipper.start(self.sender_dir)
        time.sleep(1)
        if self.sender.poll() is not None:
            raise RuntimeError(f"the sender ended with status {self.sender.returncode}")

    def restart_receiver_mid_stream(self, after=1000):
        tf.wait_until(lambda: frames.count_frames(self.frames_path) >= after, 60, step=0.02)
        arrived = frames.count_frames(self.frames_path)
        tf.stop(self.receiver)
        self.notes.append(f"receiver stopped after {arrived} messages, started again 2 s later")
        time.sleep(2)
        self.start_receiver()

    def before_run(self, run):
        if run == 0 and self.shipper.acknowledged:
            self.restart = threading.Thread(target=self.restart_receiver_mid_stream)
            self.restart.start()
        self.files_before = set(os.listdir(self.log_dir))

    def after_run(self, run):
        if run == 0:
            if self.restart:
                self.restart.join()
            written = sum(len(tf.records_of(self.log_dir, k)) for k in KINDS) + 1  # and the probe
            tf.wait_until(lambda: frames.count_frames(self.frames_path) >= written, 60)
            tf.stop(self.sender)
        else:
            created = sorted(set(os.listdir(self.log_dir)) - self.files_before)
            self.notes.append(f"sender stopped while the writer's second run rolled pieces over: "
                              f"{len(created)} files created meanwhile")
            if not created:
                raise RuntimeError("the second run rolled nothing over: the sender restart proves nothing")
            self.start_sender()

    def stop(self):
        if self.restart:
            self.restart.join()
        tf.stop(self.sender)
        tf.stop(self.receiver)


def try_attacks(shipper, port, certs):
    """Sends the probes; False when a sender without a valid certificate got
    a message in, or the certified traversal attempt was not taken."""
    ok = True
    for attack, cert, key in (("uncertified", None, None),
                              ("stranger", certs["stranger_cert"], certs["stranger_key"])):
        taken = shipper.send(port, certs, probe_record(attack), cert, key)
        tf.log(f"{shipper.name}: a sender with {'no' if cert is None else 'an untrusted'} certificate: "
               f"{'TAKEN' if taken else 'refused'}")
        ok = ok and not taken
    # A sender of the fleet (a valid certificate) that names a path.
    taken = shipper.send(port, certs, peers.rfc5424("torin-log", "../../escaped", probe_record("traversal")),
                         certs["sender_cert"], certs["sender_key"])
    tf.log(f"{shipper.name}: a certified sender whose host name is '../../escaped': "
           f"{'taken' if taken else 'refused'}")
    return ok


def run(shipper):
    name = shipper.name
    torin_host = tf.find_torin_host()
    total = int(os.environ.get("CONTRIB_RECORDS", "20000"))
    tmp = tempfile.mkdtemp(prefix=f"torin-contrib-{name}-")
    host_dir = os.path.join(tmp, "host")
    log_dir = os.path.join(host_dir, "log")
    os.makedirs(log_dir)
    port = tf.free_port()
    ok = False
    daemons = None
    receiver_dir = sender_dir = ""
    try:
        certs = certificates.make(os.path.join(tmp, "tls"))
        receiver_dir, sender_dir = shipper.configure(tmp, port, log_dir, certs)
        shipper.check_configuration(receiver_dir, sender_dir)
        store = os.path.join(receiver_dir, "store")
        daemons = Daemons(shipper, port, receiver_dir, sender_dir, log_dir)
        daemons.start_receiver()
        daemons.start_sender()
        refused = try_attacks(shipper, port, certs)
        started = time.monotonic()
        facts = tf.write_records(torin_host, host_dir, total, hooks=daemons)
        kinds = KINDS
        expected = {ext: tf.records_of(log_dir, ext) for ext in kinds}
        want = sum(len(v) for v in expected.values())
        tf.log(f"{name}: torin-host wrote {want} records ("
               + ", ".join(f"{len(expected[k])} in {k}" for k in kinds)
               + f", the longest {max(map(len, sum(expected.values(), [])))} bytes) "
               f"in {facts['seconds']:.1f} s, {len(os.listdir(log_dir))} files")
        for note in daemons.notes:
            tf.log(f"{name}: {note}")
        tf.wait_until(lambda: frames.count_frames(daemons.frames_path) >= want + 1, 120)
        arrived = time.monotonic() - started
        time.sleep(3)  # anything more (a duplicate) would come now
        got = frames.read_frames(daemons.frames_path)
        probes = [m for k in kinds for m in got[k] if PROBE in m]
        ok = refused
        for ext in kinds:
            same, message = tf.compare(ext, expected[ext], [m for m in got[ext] if PROBE not in m],
                                       duplicates_allowed=shipper.resent_at_most)
            tf.log(f"{name}: {message}")
            ok = ok and same
        if got["other"]:
            tf.log(f"{name}: {len(got['other'])} other messages, the first: {got['other'][0][:200]!r}")
            ok = False
        if probes != [probe_record("traversal")]:
            tf.log(f"{name}: the probes that arrived: {probes!r}")
            ok = False
        escaped = escaped_paths(tmp, store)
        stored = stored_records(store)
        tf.log(f"{name}: {frames.count_frames(daemons.frames_path)} messages arrived {arrived:.1f} s after "
               f"the first write; the receiver's store holds {sum(map(len, stored.values()))} records in "
               f"{sorted(os.listdir(store))}; outside it: {escaped or 'nothing'}")
        for ext in kinds:
            same, message = tf.compare(ext, expected[ext], [r[:-1] for r in stored.get(ext, []) if PROBE not in r],
                                       duplicates_allowed=shipper.resent_at_most)
            ok = ok and same
            if not same:
                tf.log(f"{name}: the store's {message}")
        ok = ok and not escaped and sum(PROBE in r for r in sum(stored.values(), [])) == 1
    except (RuntimeError, ValueError, OSError, subprocess.SubprocessError) as error:
        tf.log(f"{name}: {error!r}")
        ok = False
    finally:
        if daemons:
            daemons.stop()
    if not ok:
        for d in (sender_dir, receiver_dir):
            for what in ("internal.log", "stderr"):
                tf.log(f"--- {d}/{what} (end)\n{tail(os.path.join(d, what))}")
    tf.clean(tmp)
    tf.finish(ok, name)
