#!/usr/bin/env python3
"""contrib/rsyslog: two rsyslogd started here in the foreground on the
loopback, the shipped torin-log.conf reading the files torin-host writes
(piece mode, rollover, one writer restart) and forwarding over RELP inside
TLS to the shipped receiver.conf, both with certificates of a test CA.
Every record must arrive whole and exactly once, through a restart of the
receiver mid-stream and of the sender across a rollover; senders without a
valid certificate are refused, and a host name that names a path writes
nothing outside the store."""

import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peers  # noqa: E402
import shipping  # noqa: E402
import torin_files as tf  # noqa: E402

CONTRIB = os.path.join(tf.REPO, "contrib", "rsyslog")
MODULES = "/usr/lib/x86_64-linux-gnu/rsyslog"

# One line per received message: the APP-NAME and the record JSON-escaped.
FRAME_TEMPLATE = """template(name="torin_test_frame" type="list") {
    property(name="app-name")
    constant(value=" ")
    property(name="$!msg" format="json")
    constant(value="\\n")
}"""


# The sender's RELP action, from its type to its last TLS parameter, and the
# comment that gives the TLS-over-TCP parameters to put in its place.
RELP_ACTION = re.compile(r'type="omrelp"\n.*?tls\.myPrivKey="[^"]*"\n', re.S)
TCP_PARAMETERS = re.compile(r"^    #   (.*)$", re.M)


class Rsyslog(shipping.Shipper):
    """RELP inside TLS, the shipped action; with `over_tcp`, the TLS-over-TCP
    action of the sender's comments and the receiver's imtcp input."""

    name = "rsyslog"
    acknowledged = True
    # The messages sent and not yet acknowledged when the receiver stopped
    # are sent again: at most the omrelp window of torin-log.conf.
    resent_at_most = 128

    def __init__(self, over_tcp=False):
        self.over_tcp = over_tcp
        if over_tcp:
            self.name, self.acknowledged, self.resent_at_most = "rsyslog-tcp", False, 0
        self.binary = shutil.which("rsyslogd") or "/usr/sbin/rsyslogd"
        if not os.access(self.binary, os.X_OK):
            tf.skip(self.name, "rsyslogd is not installed (package rsyslog)")
        for module, package in (("omrelp", "rsyslog-relp"), ("imrelp", "rsyslog-relp"),
                                ("lmnsd_gtls", "rsyslog-gnutls")):
            if not os.path.exists(os.path.join(MODULES, module + ".so")):
                tf.skip(self.name, f"rsyslog has no {module} (package {package})")

    @staticmethod
    def write(directory, main_lines, contrib_name, replacements):
        shipping.write_contrib(CONTRIB, directory, contrib_name, replacements)
        with open(os.path.join(directory, "rsyslog.conf"), "w") as out:
            out.write(f'global(workDirectory="{directory}/work")\n')
            out.write(f'include(file="{CONTRIB}/torin-global.conf")\n')
            out.write("\n".join(main_lines) + "\n")
            out.write(f'include(file="{directory}/{contrib_name}")\n')
            # rsyslog's own messages, for a look when something fails.
            out.write(f'*.* action(type="omfile" file="{directory}/internal.log")\n')

    def configure(self, tmp, port, log_dir, certs):
        receiver_dir = os.path.join(tmp, "receiver")
        sender_dir = os.path.join(tmp, "sender")
        other_port = tf.free_port()
        relp_port, tcp_port = (other_port, port) if self.over_tcp else (port, other_port)
        self.write(receiver_dir, [FRAME_TEMPLATE], "receiver.conf", [
            ("/var/log/torin/", receiver_dir + "/store/"),
            ('address="192.0.2.10"', 'address="127.0.0.1"'),
            ('port="2514"', f'port="{relp_port}"'),
            ('port="6514"', f'port="{tcp_port}"'),
            ("# (further actions for the received records go here)",
             f'action(type="omfile" file="{self.frames_path(receiver_dir)}" template="torin_test_frame")'),
        ] + shipping.tls_paths(certs, "central"))
        sender = [('file="/srv/torin/log/', f'file="{log_dir}/')]
        if self.over_tcp:
            with open(os.path.join(CONTRIB, "torin-log.conf")) as f:
                text = f.read()
            sender.append((RELP_ACTION.search(text).group(0), "\n".join(TCP_PARAMETERS.findall(text)) + "\n"))
        sender += [('target="central.example.net"', 'target="127.0.0.1"'),
                   ('port="6514"' if self.over_tcp else 'port="2514"', f'port="{port}"')]
        self.write(sender_dir, [], "torin-log.conf", sender + shipping.tls_paths(certs, "sender"))
        return receiver_dir, sender_dir

    def check_configuration(self, receiver_dir, sender_dir):
        # A host that ships its own files and is the central host as well.
        both = os.path.join(sender_dir, "both.conf")
        with open(both, "w") as out:
            out.write(f'global(workDirectory="{sender_dir}/work")\n'
                      f'include(file="{CONTRIB}/torin-global.conf")\n'
                      f'{FRAME_TEMPLATE}\n'
                      f'include(file="{sender_dir}/torin-log.conf")\n'
                      f'include(file="{receiver_dir}/receiver.conf")\n')
        result = subprocess.run([self.binary, "-N1", "-f", both], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=60)
        if result.returncode != 0:
            raise RuntimeError(f"rsyslogd -N1 of the sender and the receiver together: "
                               f"{result.stdout.decode(errors='replace')}")
        tf.log(f"{self.name}: the sender's and the receiver's configuration load together (rsyslogd -N1)")

    def start(self, directory):
        return shipping.popen([self.binary, "-n", "-f", os.path.join(directory, "rsyslog.conf"),
                               "-i", os.path.join(directory, "rsyslogd.pid")], directory)

    def send(self, port, certs, message, cert=None, key=None):
        if not message.startswith(b"<"):
            message = peers.rfc5424("torin-log", "probe.example.net", message)
        send = peers.syslog_send if self.over_tcp else peers.relp_send
        return send(port, certs, json_wrapped(message), cert, key)


def json_wrapped(message):
    """The message's record as the shipped sender sends it: "@cee:" JSON."""
    import json
    head, _, record = message.partition(b" - - - ")
    text = json.dumps({"msg": record.decode("utf-8", "surrogateescape")})
    return head + b" - - " + b"@cee:" + text.encode("utf-8", "surrogateescape")


if __name__ == "__main__":
    shipping.run(Rsyslog())
