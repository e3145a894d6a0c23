"""Clients an attacker or a misconfigured host would be: they speak TLS to a
test receiver with a certificate of their choice (or none) and send one
message, RELP (rsyslog) or octet-counted syslog (syslog-ng)."""

import socket
import ssl


def _connect(port, certificates, cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.load_verify_locations(certificates["ca"])
    if cert:
        context.load_cert_chain(cert, key)
    raw = socket.create_connection(("127.0.0.1", port), timeout=5)
    return context.wrap_socket(raw)


def rfc5424(app, hostname, record):
    return (f"<134>1 2026-01-01T00:00:00+00:00 {hostname} {app} - - - ".encode() + record)


def _read_all(connection, seconds=3):
    connection.settimeout(seconds)
    data = b""
    try:
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                break
            data += chunk
    except (OSError, ssl.SSLError):
        pass
    return data


def relp_send(port, certificates, message, cert=None, key=None):
    """Opens a RELP session and sends `message`; True when the receiver
    acknowledged it (False when refused at any step)."""
    offer = b"relp_version=0\nrelp_software=torin-test\ncommands=syslog"
    try:
        with _connect(port, certificates, cert, key) as connection:
            connection.sendall(b"1 open %d %s\n" % (len(offer), offer))
            connection.sendall(b"2 syslog %d %s\n" % (len(message), message))
            connection.sendall(b"3 close 0\n")
            answer = _read_all(connection)
    except (OSError, ssl.SSLError):
        return False
    return b"\n2 rsp " in b"\n" + answer and b"2 rsp 6 200 OK" in answer


def syslog_send(port, certificates, message, cert=None, key=None):
    """Sends `message` as one octet-counted frame; True when the stream took
    it and the receiver did not close on it (the receiver gives no answer)."""
    try:
        with _connect(port, certificates, cert, key) as connection:
            connection.sendall(b"%d %s" % (len(message), message))
            # A refused client is told so by an alert on its next read.
            connection.settimeout(1)
            try:
                if connection.recv(1) == b"":
                    return False
            except socket.timeout:
                pass
            return True
    except (OSError, ssl.SSLError):
        return False
