#!/usr/bin/env python3
"""contrib/rsyslog: two rsyslogd started here in the foreground on the
loopback, the shipped torin-log.conf reading the files torin-host writes
(piece mode, rollover, one writer restart) and forwarding to the shipped
receiver.conf. Every record must arrive whole and exactly once."""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shipping  # noqa: E402
import torin_files as tf  # noqa: E402

CONTRIB = os.path.join(tf.REPO, "contrib", "rsyslog")

# One line per received message: the APP-NAME and the message JSON-escaped.
FRAME_TEMPLATE = """template(name="torin_test_frame" type="list") {
    property(name="app-name")
    constant(value=" ")
    property(name="msg" format="json")
    constant(value="\\n")
}"""


class Rsyslog(shipping.Shipper):
    name = "rsyslog"

    def __init__(self):
        self.binary = shutil.which("rsyslogd") or "/usr/sbin/rsyslogd"
        if not os.access(self.binary, os.X_OK):
            tf.skip(self.name, "rsyslogd is not installed (package rsyslog)")

    @staticmethod
    def write(directory, main_lines, contrib_name, replacements):
        shipping.write_contrib(CONTRIB, directory, contrib_name, replacements)
        with open(os.path.join(directory, "rsyslog.conf"), "w") as out:
            out.write(f'global(workDirectory="{directory}/work")\n')
            out.write("\n".join(main_lines) + "\n")
            out.write(f'include(file="{directory}/{contrib_name}")\n')
            # rsyslog's own messages, for a look when something fails.
            out.write(f'*.* action(type="omfile" file="{directory}/internal.log")\n')

    def configure(self, tmp, port, log_dir):
        receiver_dir = os.path.join(tmp, "receiver")
        sender_dir = os.path.join(tmp, "sender")
        self.write(receiver_dir, [FRAME_TEMPLATE], "receiver.conf", [
            ("/var/log/torin/", receiver_dir + "/store/"),
            ('input(type="imtcp" port="10514"', f'input(type="imtcp" address="127.0.0.1" port="{port}"'),
            ("# (further actions for the received records go here)",
             f'action(type="omfile" file="{self.frames_path(receiver_dir)}" template="torin_test_frame")'),
        ])
        self.write(sender_dir, [], "torin-log.conf", [
            ('file="/srv/torin/log/', f'file="{log_dir}/'),
            ('target="central.example.net"', 'target="127.0.0.1"'),
            ('port="10514"', f'port="{port}"'),
        ])
        return receiver_dir, sender_dir

    def start(self, directory):
        return shipping.popen([self.binary, "-n", "-f", os.path.join(directory, "rsyslog.conf"),
                               "-i", os.path.join(directory, "rsyslogd.pid")], directory)


if __name__ == "__main__":
    shipping.run(Rsyslog())
