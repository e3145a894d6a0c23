"""A test CA and the certificates of the shipper tests, made with openssl:
the central host's, a sender's, and a sender's signed by another CA (one the
receiver does not trust)."""

import os
import subprocess

CENTRAL_NAME = "central.example.net"
SENDER_NAME = "sender.example.net"


def _openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                   timeout=60)


def _authority(directory, name):
    key, cert = os.path.join(directory, f"{name}.key"), os.path.join(directory, f"{name}.pem")
    _openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-days", "2", "-subj", f"/CN=torin test {name}", "-keyout", key, "-out", cert)
    return key, cert


def _issue(directory, name, common_name, authority):
    key, cert = os.path.join(directory, f"{name}.key"), os.path.join(directory, f"{name}.pem")
    request, extensions = os.path.join(directory, f"{name}.csr"), os.path.join(directory, f"{name}.ext")
    _openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-subj", f"/CN={common_name}", "-keyout", key, "-out", request)
    with open(extensions, "w") as out:
        out.write(f"subjectAltName=DNS:{common_name},IP:127.0.0.1\n"
                  "extendedKeyUsage=serverAuth,clientAuth\n")
    _openssl("x509", "-req", "-in", request, "-CA", authority[1], "-CAkey", authority[0],
             "-CAcreateserial", "-days", "2", "-extfile", extensions, "-out", cert)
    os.chmod(key, 0o600)
    return key, cert


def make(directory):
    """{"ca", "central_cert", "central_key", "sender_cert", "sender_key",
    "stranger_cert", "stranger_key"}: file paths in `directory`."""
    os.makedirs(directory, exist_ok=True)
    ca = _authority(directory, "ca")
    other_ca = _authority(directory, "other-ca")
    central = _issue(directory, "central", CENTRAL_NAME, ca)
    sender = _issue(directory, "sender", SENDER_NAME, ca)
    stranger = _issue(directory, "stranger", SENDER_NAME, other_ca)
    return {"ca": ca[1], "central_key": central[0], "central_cert": central[1], "sender_key": sender[0],
            "sender_cert": sender[1], "stranger_key": stranger[0], "stranger_cert": stranger[1]}
