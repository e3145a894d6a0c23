#!/usr/bin/env python3
"""contrib/syslog-ng: two syslog-ng started here in the foreground on the
loopback, the shipped torin-log.conf reading the files torin-host writes
(piece mode, rollover, one writer restart) and forwarding over TLS to the
shipped receiver.conf, both with certificates of a test CA. Every record
must arrive whole and exactly once, through a restart of the sender across a
rollover; senders without a valid certificate are refused, and a host name
that names a path writes nothing outside the store.

syslog-ng's package conflicts with rsyslog's, so it may be unpacked without
being installed: SYSLOG_NG_ROOT names the directory it was unpacked into
(usr/sbin/syslog-ng, its modules and libraries below it)."""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peers  # noqa: E402
import shipping  # noqa: E402
import torin_files as tf  # noqa: E402

CONTRIB = os.path.join(tf.REPO, "contrib", "syslog-ng")


def main_config(directory, definitions, contrib_name):
    return "\n".join([
        "@version: 3.35",
        "options { keep-hostname(yes); stats-freq(0); };",
        "source s_internal { internal(); };",
        f'destination d_internal {{ file("{directory}/internal.log"); }};',
        "log { source(s_internal); destination(d_internal); };",
        definitions,
        f'@include "{directory}/{contrib_name}"',
        ""])


class SyslogNg(shipping.Shipper):
    name = "syslog-ng"

    def __init__(self):
        root = os.environ.get("SYSLOG_NG_ROOT", "")
        self.env = dict(os.environ)
        if root:
            self.binary = os.path.join(root, "usr", "sbin", "syslog-ng")
            self.module_path = os.path.join(root, "usr", "lib", "syslog-ng", "3.38")
            libraries = [os.path.join(root, "usr", "lib", "syslog-ng"),
                         os.path.join(root, "usr", "lib", "x86_64-linux-gnu")]
            self.env["LD_LIBRARY_PATH"] = ":".join(
                libraries + [p for p in [os.environ.get("LD_LIBRARY_PATH")] if p])
        else:
            self.binary = shutil.which("syslog-ng") or "/usr/sbin/syslog-ng"
            self.module_path = None
        if not os.access(self.binary, os.X_OK):
            tf.skip(self.name, f"no syslog-ng at {self.binary} (package syslog-ng-core; "
                    "set SYSLOG_NG_ROOT to where it was unpacked)")

    @staticmethod
    def write(directory, definitions, contrib_name, replacements):
        shipping.write_contrib(CONTRIB, directory, contrib_name, replacements)
        with open(os.path.join(directory, "syslog-ng.conf"), "w") as out:
            out.write(main_config(directory, definitions, contrib_name))

    def configure(self, tmp, port, log_dir, certs):
        receiver_dir = os.path.join(tmp, "receiver")
        sender_dir = os.path.join(tmp, "sender")
        frames_path = self.frames_path(receiver_dir)
        # One line per received message: the program and the message in
        # base64 (format-json would write bytes that are not UTF-8 as \\xNN).
        frames = (f'destination d_test_frames {{ file("{frames_path}" '
                  'template("${PROGRAM} b64:$(base64-encode ${MSG})\\n")); };')
        self.write(receiver_dir, frames, "receiver.conf", [
            ("/var/log/torin/", receiver_dir + "/store/"),
            ('ip("192.0.2.10")', 'ip("127.0.0.1")'),
            ("port(6514)", f"port({port})"),
            ("# (further destinations for the received records go here)", "destination(d_test_frames);"),
        ] + shipping.tls_paths(certs, "central"))
        self.write(sender_dir, "", "torin-log.conf", [
            ('base-dir("/srv/torin/log")', f'base-dir("{log_dir}")'),
            ('syslog("central.example.net"', 'syslog("127.0.0.1"'),
            ("port(6514)", f"port({port})"),
            ('dir("/var/lib/syslog-ng")', f'dir("{sender_dir}/work")'),
        ] + shipping.tls_paths(certs, "sender"))
        return receiver_dir, sender_dir

    def send(self, port, certs, message, cert=None, key=None):
        if not message.startswith(b"<"):
            message = peers.rfc5424("torin-log", "probe.example.net", message)
        return peers.syslog_send(port, certs, message, cert, key)

    def start(self, directory):
        argv = [self.binary, "-F", "--no-caps", "-f", os.path.join(directory, "syslog-ng.conf"),
                "-R", os.path.join(directory, "work", "syslog-ng.persist"),
                "-c", os.path.join(directory, "work", "syslog-ng.ctl"),
                "-p", os.path.join(directory, "syslog-ng.pid")]
        if self.module_path:
            argv.append(f"--module-path={self.module_path}")
        return shipping.popen(argv, directory, self.env)


if __name__ == "__main__":
    shipping.run(SyslogNg())
